#include "RecordingShell.h"

void RecordingShell::LogLine(const std::string& text)
{
    window_.LogLine(text);
    dayLog_.Append(text);
}

int RecordingShell::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                               TMsgButtons buttons)
{
    if (icon == TMsgIcon::Error)
        lastError_ = text;
    return window_.MessageBox(text, caption, icon, buttons);
}
