#pragma once
// A file-name edit with a browse button, offering the given filter in its dialog.
#include <QWidget>

class QLineEdit;
class QToolButton;

class FileNameEdit : public QWidget {
    Q_OBJECT
public:
    // `filter` in the "text|mask|text|mask" form the settings have always used.
    FileNameEdit(const QString& filter, QWidget* parent);

    QString FileName() const;
    void SetFileName(const QString& name);
    QString DialogFilter() const { return dialogFilter_; }

    QLineEdit* Edit = nullptr;
    QToolButton* Browse = nullptr;

private:
    void BrowseForFile();
    QString dialogFilter_;
};

// "Hex files (*.hex)|*.hex|All files (*.*)|*.*" -> "Hex files (*.hex);;All files (*.*)".
QString ToQtFileFilter(const QString& filter);
