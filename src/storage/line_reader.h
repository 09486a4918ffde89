#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Line splitting shared by the data file and the configuration file. Windows editors and the program of
// earlier installations end lines with CR LF, Linux tools with LF; both are accepted. A lone CR stays part
// of the line. A last line without a line end is a line too.
namespace storage {

// Called once per line, without its line end. overlong: the line was longer than the reader's limit and
// only its first maxLength bytes are given; the rest of it is skipped. Return false to stop reading.
using LineHandler = std::function<bool(std::string_view line, bool overlong)>;

// Splits text handed over in pieces of any size; a line may span several pieces. Holds at most
// maxLength + 2 bytes of an unfinished line, so a file of one endless line cannot exhaust memory.
class LineReader {
public:
    LineReader(std::size_t maxLength, LineHandler onLine);

    // Feeds the next piece. False once the handler has asked to stop (further pieces are ignored).
    bool Feed(std::string_view piece);

    // The text has ended: hands on a last line that had no line end.
    void Finish();

private:
    void Emit(std::string_view line, bool overlong);

    std::size_t m_maxLength;
    LineHandler m_onLine;
    std::string m_pending;    // the start of a line whose end has not been seen yet
    bool m_skipping = false;  // inside the tail of an overlong line already handed on
    bool m_stopped = false;
};

// Every line of a text held in memory.
void ForEachLineOfText(std::string_view text, std::size_t maxLength, const LineHandler& onLine);

// Every line of a file, read in large blocks. False when the file cannot be opened or a read fails
// (the lines before the failure have been handed on).
bool ForEachLineOfFile(const std::string& path, std::size_t maxLength, const LineHandler& onLine);

}  // namespace storage
