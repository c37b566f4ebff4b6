#include "CsvText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string_view EndText(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf: return "\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::CrLf: return "\r\n";
    case LineEnd::None: break;
    }
    return {};
}

// The fields of a record as its lines come in.
class FieldSplitter {
public:
    FieldSplitter(char delimiter, std::vector<std::string>& fields) : delimiter_(delimiter), fields_(fields) {}

    // Takes one line; true when the record ends with it, false when a quoted field goes
    // on into the next line.
    bool Line(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            switch (state_) {
            case State::Start:
                if (c == '"') {
                    state_ = State::Quoted;
                } else if (c == delimiter_) {
                    fields_.emplace_back();
                } else {
                    field_ += c;
                    state_ = State::Plain;
                }
                break;
            case State::Plain:
                if (c == delimiter_) {
                    fields_.push_back(std::move(field_));
                    field_.clear();
                    state_ = State::Start;
                } else {
                    // A run of plain characters at once: most of a record is plain.
                    const std::size_t end = std::min(text.find(delimiter_, i), text.size());
                    field_.append(text.substr(i, end - i));
                    i = end - 1;
                }
                break;
            case State::Quoted:
                if (c != '"') {
                    const std::size_t end = std::min(text.find('"', i), text.size());
                    field_.append(text.substr(i, end - i));
                    i = end - 1;
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field_ += '"';
                    ++i;
                } else {
                    // Whatever follows a closing quote is kept as it stands.
                    state_ = State::Plain;
                }
                break;
            }
        }
        if (state_ == State::Quoted)
            return false;
        fields_.push_back(std::move(field_));
        field_.clear();
        state_ = State::Start;
        return true;
    }

    // A line break inside a quoted field, kept as the text had it.
    void Break(std::string_view end) { field_.append(end); }

    // The text ended inside a quoted field: what was read of it is the last field.
    void GiveUp() { fields_.push_back(std::move(field_)); }

private:
    enum class State { Start, Plain, Quoted };
    char delimiter_;
    std::vector<std::string>& fields_;
    std::string field_;
    State state_ = State::Start;
};

}  // namespace

ByteSource TextSource(std::string_view text)
{
    return [text, pos = std::size_t{0}](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, text.size() - pos);
        std::memcpy(buffer, text.data() + pos, n);
        pos += n;
        return n;
    };
}

LineReader::LineReader(ByteSource source) : source_(std::move(source)), buffer_(kChunk) {}

bool LineReader::Fill()
{
    if (ended_)
        return false;
    pos_ = 0;
    size_ = source_(buffer_.data(), buffer_.size());
    ended_ = size_ == 0;
    return !ended_;
}

bool LineReader::Next(TextLine& line, bool stopWhenTooLong)
{
    line.text.clear();
    line.end = LineEnd::None;
    line.tooLong = false;
    bool any = false;
    for (;;) {
        if (pos_ == size_ && !Fill()) {
            if (!any)
                return false;
            line.number = ++number_;
            return true;
        }
        any = true;
        const char* const begin = buffer_.data() + pos_;
        const char* const end = buffer_.data() + size_;
        const char* stop = begin;
        while (stop != end && *stop != '\n' && *stop != '\r')
            ++stop;
        const auto length = static_cast<std::size_t>(stop - begin);
        if (!line.tooLong) {
            if (line.text.size() + length > kLongestLine) {
                // Passed over from here to its end, never held: a file of one endless
                // line costs no more memory than a short one.
                line.tooLong = true;
                std::string().swap(line.text);
                if (stopWhenTooLong) {
                    line.number = ++number_;
                    return true;
                }
            } else {
                line.text.append(begin, length);
            }
        }
        pos_ += length;
        if (stop == end)
            continue;
        ++pos_;
        if (*stop == '\n') {
            line.end = LineEnd::Lf;
        } else {
            line.end = LineEnd::Cr;
            if (pos_ == size_)
                Fill();
            if (pos_ < size_ && buffer_[pos_] == '\n') {
                ++pos_;
                line.end = LineEnd::CrLf;
            }
        }
        line.number = ++number_;
        return true;
    }
}

bool SplitLine(std::string_view line, char delimiter, std::vector<std::string>& fields)
{
    fields.clear();
    FieldSplitter splitter(delimiter, fields);
    return splitter.Line(line);
}

CsvReader::CsvReader(LineReader& lines, char delimiter) : lines_(lines), delimiter_(delimiter) {}

bool CsvReader::NextLine(TextLine& line)
{
    if (replay_.empty())
        return lines_.Next(line);
    line = std::move(replay_.front());
    replay_.pop_front();
    return true;
}

bool CsvReader::Next(CsvRecord& record)
{
    record.fields.clear();
    record.unterminated = false;
    record.tooLong = false;
    // The lines' strings are reused from record to record.
    if (current_.empty())
        current_.emplace_back();
    current_.resize(1);
    if (!NextLine(current_.front()))
        return false;
    record.line = current_.front().number;
    if (current_.front().tooLong) {
        record.tooLong = true;
        return true;
    }
    FieldSplitter splitter(delimiter_, record.fields);
    std::size_t size = current_.front().text.size();
    if (splitter.Line(current_.front().text))
        return true;
    for (;;) {
        const LineEnd end = current_.back().end;
        TextLine next;
        if (end == LineEnd::None || !NextLine(next)) {
            splitter.GiveUp();
            record.unterminated = true;
            return true;
        }
        size += EndText(end).size() + next.text.size();
        const bool fits = !next.tooLong && size <= kLongestRecord;
        current_.push_back(std::move(next));
        if (!fits) {
            // A quote that does not close within a record's length: a stray one.
            splitter.GiveUp();
            record.unterminated = true;
            return true;
        }
        splitter.Break(EndText(end));
        if (splitter.Line(current_.back().text))
            return true;
    }
}

void CsvReader::ResumeAfterFirstLine()
{
    for (std::size_t i = current_.size(); i-- > 1;)
        replay_.push_front(std::move(current_[i]));
    current_.resize(1);
}
