/*
 * Prepares message text for the boxes without touching any widget: the caller supplies the
 * measuring function. A message is first split at its line ends, then each paragraph is wrapped by
 * itself, so an empty paragraph survives as a blank line.
 */
#include "platform/DialogText.h"

namespace platform {
namespace {

// Starts with one paragraph, so an empty message still gives one line. "a\r\n\nb" gives "a", ""
// and "b".
std::vector<std::string> SplitParagraphs(const std::string& message) {
    std::vector<std::string> paragraphs(1);
    for (std::size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back() += c;
        }
    }
    return paragraphs;
}

// Greedy wrapping: with one pixel a character and maxWidth 5, "ab cd efg" becomes "ab cd" and
// "efg".
void WrapParagraph(const std::string& paragraph, int maxWidth, const std::function<int(const std::string&)>& width,
                   std::vector<std::string>& lines) {
    std::string line;
    std::size_t pos = 0;
    bool any = false;
    // Reaching pos == size still takes a round, which keeps a trailing space as an empty last
    // word.
    while (pos <= paragraph.size()) {
        std::size_t next = paragraph.find(' ', pos);
        if (next == std::string::npos) next = paragraph.size();
        std::string word = paragraph.substr(pos, next - pos);
        std::string candidate = any ? line + " " + word : word;
        if (any && width(candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        any = true;
        pos = next + 1;
    }
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> BreakMessageLines(const std::string& message, int maxWidth,
                                           const std::function<int(const std::string&)>& width) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : SplitParagraphs(message)) WrapParagraph(paragraph, maxWidth, width, lines);
    return lines;
}

// Compared as unsigned bytes, so a non-ASCII ending in UTF-8 also gets the stop. "Failed" becomes
// "Failed.", "Failed!" stays.
std::string ExceptionBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

}  // namespace platform
