#include "CsvText.h"

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

bool CsvReader::AtLineEnd() const
{
    return pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n');
}

bool CsvReader::SkipLineEnd()
{
    if (!AtLineEnd())
        return false;
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
        ++pos_;
    ++pos_;
    ++line_;
    return true;
}

bool CsvReader::Next(CsvRecord& record)
{
    if (pos_ >= text_.size())
        return false;
    record = CsvRecord{};
    record.line = line_;
    recordStart_ = pos_;
    recordLine_ = line_;
    std::string field;
    for (;;) {
        if (pos_ < text_.size() && text_[pos_] == '"') {
            // A quoted field: up to the quote that is not doubled.
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) {
                    record.unterminated = true;
                    break;
                }
                const char c = text_[pos_];
                if (c == '"') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                        field += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                if (c == '\n' || (c == '\r' && !(pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')))
                    ++line_;
                field += c;
                ++pos_;
            }
        }
        // The unquoted part (all of an unquoted field; whatever follows a closing quote
        // is kept as it stands).
        while (pos_ < text_.size() && text_[pos_] != delimiter_ && !AtLineEnd())
            field += text_[pos_++];
        record.fields.push_back(std::move(field));
        field.clear();
        if (pos_ < text_.size() && text_[pos_] == delimiter_) {
            ++pos_;
            continue;
        }
        break;
    }
    SkipLineEnd();
    return true;
}

void CsvReader::ResumeAfterFirstLine()
{
    pos_ = recordStart_;
    line_ = recordLine_;
    while (pos_ < text_.size() && !AtLineEnd())
        ++pos_;
    SkipLineEnd();
}
