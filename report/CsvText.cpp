#include "CsvText.h"

#include <algorithm>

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

void CsvReader::CountLines(std::size_t from, std::size_t to)
{
    // A CR LF pair is one line end, and so is a CR or an LF alone.
    const char* const last = text_.data() + text_.size();
    for (const char* p = text_.data() + from; p < text_.data() + to; ++p)
        if (*p == '\n' || (*p == '\r' && (p + 1 == last || p[1] != '\n')))
            ++line_;
}

bool CsvReader::Next(CsvRecord& record)
{
    if (pos_ >= text_.size())
        return false;
    record.fields.clear();
    record.line = line_;
    record.unterminated = false;
    recordStart_ = pos_;
    recordLine_ = line_;
    const char stops[] = {delimiter_, '\r', '\n'};
    const std::string_view fieldEnds(stops, sizeof stops);
    std::string field;
    for (;;) {
        if (pos_ < text_.size() && text_[pos_] == '"') {
            // A quoted field: up to the quote that is not doubled.
            ++pos_;
            for (;;) {
                const std::size_t quote = text_.find('"', pos_);
                const std::size_t end = quote == std::string_view::npos ? text_.size() : quote;
                CountLines(pos_, end);
                field.append(text_.substr(pos_, end - pos_));
                pos_ = end;
                if (quote == std::string_view::npos) {
                    record.unterminated = true;
                    break;
                }
                if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                    field += '"';
                    pos_ = quote + 2;
                    continue;
                }
                pos_ = quote + 1;
                break;
            }
        }
        // The unquoted part (all of an unquoted field; whatever follows a closing quote
        // is kept as it stands).
        const std::size_t end = std::min(text_.find_first_of(fieldEnds, pos_), text_.size());
        field.append(text_.substr(pos_, end - pos_));
        pos_ = end;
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
