#pragma once
// The progress dialog SFAbort: an instruction for the operator while a procedure waits
// on the unit, with OK and "Прервать". Shown modeless by most procedures, modal by some.
#include <QDialog>

class QLabel;
class QPushButton;
class Station;

class AbortDialog : public QDialog {
    Q_OBJECT
public:
    AbortDialog(Station& station, QWidget* parent);

    // The caption a procedure gives the dialog; it becomes the title at every showing.
    void SetCaption(const QString& caption) { caption_ = caption; }
    QString Caption() const { return caption_; }
    void SetInfo(const QString& text);
    QString Info() const;
    void SetOkEnabled(bool enabled);
    bool OkEnabled() const;

    void ShowModeless();
    // Hides the dialog; does nothing while it runs modal.
    void HideModeless();
    int RunModal();
    bool RunningModal() const { return modal_; }

    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;
    QLabel* STInfo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc

private:
    Station& station_;
    QString caption_ = QStringLiteral("SFAbort");
    bool modal_ = false;
};
