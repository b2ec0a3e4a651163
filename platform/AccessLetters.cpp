/*
 * Captions are served in order, each taking its first letter or digit that no earlier one holds,
 * so an earlier item wins a contested letter.
 */
#include "platform/AccessLetters.h"

#include <cctype>
#include <set>

namespace platform {
namespace {

bool Eligible(unsigned char c) {
    return std::isalnum(c) != 0;
}

std::string Escaped(const std::string& caption, std::size_t marked) {
    std::string result;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (i == marked) result += '&';
        if (caption[i] == '&') result += '&';
        result += caption[i];
    }
    return result;
}

}  // namespace

std::vector<std::string> AssignAccessLetters(const std::vector<std::string>& captions) {
    // Letters are kept upper-cased, so case makes no difference: "File" and "find" become "&File"
    // and "f&ind".
    std::set<int> used;
    std::vector<std::string> result;
    for (const std::string& caption : captions) {
        if (caption == "-") {
            result.push_back(caption);
            continue;
        }
        std::size_t chosen = std::string::npos;
        for (std::size_t i = 0; i < caption.size() && chosen == std::string::npos; ++i) {
            auto c = static_cast<unsigned char>(caption[i]);
            if (Eligible(c) && !used.count(std::toupper(c))) chosen = i;
        }
        if (chosen != std::string::npos) used.insert(std::toupper(static_cast<unsigned char>(caption[chosen])));
        // Without a free letter chosen is npos, which matches no index: the caption gets no mark,
        // but its own '&' is still doubled.
        result.push_back(Escaped(caption, chosen));
    }
    return result;
}

}  // namespace platform
