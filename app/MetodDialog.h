#pragma once
// The instruction dialog SFMetod: tells the operator what to prepare and waits for OK.
#include <QDialog>

class QLabel;
class QPushButton;
class Station;

class MetodDialog : public QDialog {
    Q_OBJECT
public:
    MetodDialog(Station& station, QWidget* parent);

    void SetText(const QString& text);
    QString Text() const;
    int RunModal();

    QLabel* STMetod = nullptr;
    QPushButton* BtMOk = nullptr;
    QPushButton* BtMCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Station& station_;
};
