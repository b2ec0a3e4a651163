/*
 * Turns layout text into a tree of objects and back. A recursive-descent parser moves one position
 * and one line count over the text: ReadFile takes a single root object, ReadObject calls itself
 * for children, and ReadValue picks a reader by the value's first character. The first fault
 * throws ELayoutError, so no partial tree is returned. The writers walk the tree and append to one
 * string in the same notation, without comments or line numbers.
 */
#include "platform/LayoutReader.h"

#include <cctype>
#include <charconv>

#include "platform/Exception.h"

namespace platform {
namespace {

// Bounds the recursion of ReadObject: the root is depth 0, so depth 64 is still read and 65 fails.
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    LayoutObject ReadFile() {
        LayoutObject root = ReadObject(0);
        SkipBlank();
        if (pos_ != text_.size()) Fail("text after the last 'end'");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw ELayoutError("layout line " + std::to_string(line_) + ": " + what);
    }

    // The one place where line breaks are counted; the other readers stop before one. A comment is
    // skipped up to its line break, which the next turn then counts.
    void SkipBlank() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    bool AtEnd() {
        SkipBlank();
        return pos_ >= text_.size();
    }
    // Gives '\0' at the end of the text, which fits no token, so callers need no separate end
    // check.
    char Peek() {
        SkipBlank();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    static bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string ReadName() {
        SkipBlank();
        if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) Fail("a name was expected");
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Name or Name.Name.Name
    std::string ReadDottedName() {
        std::string name = ReadName();
        // No blank is skipped before the dot, so it must directly follow the name; a dot with no
        // name after it fails in ReadName.
        while (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            name += '.';
            name += ReadName();
        }
        return name;
    }

    void Expect(char c) {
        if (Peek() != c) Fail(std::string("'") + c + "' was expected");
        ++pos_;
    }

    LayoutObject ReadObject(int depth) {
        if (depth > kMaxDepth) Fail("objects nested too deeply");
        LayoutObject object;
        if (ReadName() != "object") Fail("'object' was expected");
        object.line = line_;
        object.name = ReadName();
        Expect(':');
        object.className = ReadName();
        for (;;) {
            if (AtEnd()) Fail("'end' was expected before the end of the text");
            // Kept so that 'object' can be given back: the nested ReadObject expects to read that
            // word itself.
            std::size_t mark = pos_;
            int markLine = line_;
            std::string word = ReadDottedName();
            // 'end' and 'object' are recognised before properties, so no property can bear either
            // name.
            if (word == "end") return object;
            if (word == "object") {
                pos_ = mark;
                line_ = markLine;
                object.children.push_back(ReadObject(depth + 1));
                continue;
            }
            LayoutProperty property;
            property.name = std::move(word);
            // Taken before Expect and ReadValue, which may move on to later lines.
            property.line = line_;
            Expect('=');
            property.value = ReadValue();
            object.properties.push_back(std::move(property));
        }
    }

    LayoutValue ReadValue() {
        char c = Peek();
        if (c == '\'' || c == '#') return LayoutValue::String(ReadString());
        if (c == '{') return LayoutValue::Binary(ReadBinary());
        if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c)))
            return LayoutValue::Integer(ReadInteger());
        if (IsNameStart(c)) return LayoutValue::Identifier(ReadDottedName());
        Fail("a value was expected");
    }

    // Sign first, then $ for hexadecimal: -$1F is read in base 16, gives 31 and returns -31.
    std::int64_t ReadInteger() {
        bool negative = false;
        if (text_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        if (pos_ < text_.size() && text_[pos_] == '$') {
            base = 16;
            ++pos_;
        }
        std::size_t start = pos_;
        while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        std::int64_t value = 0;
        // The scan above takes hex digits in either base, and the end check rejects those that do
        // not fit: 12AB without $ stops from_chars after 12 and fails. A number too large for the
        // result fails through error.
        auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, value, base);
        if (error != std::errc() || end != text_.data() + pos_ || start == pos_) Fail("a malformed number");
        return negative ? -value : value;
    }

    // 'text' segments and #NN character codes, joined: 'a'#13'b'
    std::string ReadString() {
        std::string result;
        for (;;) {
            char c = Peek();  // segments may stand apart: 'one' #13 'two'
            if (c == '\'') {
                ++pos_;
                for (;;) {
                    // A line break ends the search for the closing quote, so a string can span
                    // lines only as separate segments.
                    if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("a string is not closed");
                    if (text_[pos_] == '\'') {
                        // A doubled quote stands for one: 'it''s' gives it's.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            result += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    result += text_[pos_++];
                }
            } else if (c == '#') {
                ++pos_;
                std::size_t start = pos_;
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
                unsigned code = 0;
                auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, code);
                // Only codes up to 127 can be added as a single byte and leave the text valid
                // UTF-8.
                if (error != std::errc() || start == pos_ || code > 127) Fail("a character code must be 0 to 127");
                result += static_cast<char>(code);
            } else {
                return result;
            }
        }
    }

    std::vector<std::uint8_t> ReadBinary() {
        Expect('{');
        std::vector<std::uint8_t> bytes;
        // The first digit of a byte until its partner comes, -1 when none waits. For 76, pending
        // becomes 7, then 7 * 16 + 6 = 118 is stored. Peek skips blanks, so the two digits may
        // stand apart.
        int pending = -1;
        for (;;) {
            char c = Peek();
            if (c == '}') {
                ++pos_;
                break;
            }
            if (!std::isxdigit(static_cast<unsigned char>(c))) Fail("hex digits or '}' were expected");
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            ++pos_;
            if (pending < 0) {
                pending = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
                pending = -1;
            }
        }
        if (pending >= 0) Fail("binary data has an odd number of hex digits");
        return bytes;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// open tells whether a quoted segment is under way. Control characters close it, since their codes
// stand outside the quotes: a, code 13, b comes out as 'a'#13'b'.
void WriteString(std::string& out, const std::string& text) {
    bool open = false;
    // Unsigned, so that UTF-8 bytes from 128 up do not compare as below 32 and are written as they
    // are.
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            if (open) out += '\'';
            open = false;
            out += '#';
            out += std::to_string(c);
            continue;
        }
        if (!open) out += '\'';
        open = true;
        if (c == '\'') out += '\'';
        out += static_cast<char>(c);
    }
    if (open) out += '\'';
    // Without the empty quotes nothing would follow the '=' and the reader would find no string
    // there.
    if (text.empty()) out += "''";
}

void WriteValue(std::string& out, const LayoutValue& value, const std::string& indent) {
    switch (value.kind) {
        case LayoutValue::Kind::Integer:
            out += std::to_string(value.integer);
            break;
        case LayoutValue::Kind::Identifier:
            out += value.text;
            break;
        case LayoutValue::Kind::String:
            WriteString(out, value.text);
            break;
        case LayoutValue::Kind::Binary: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '{';
            for (std::size_t i = 0; i < value.bytes.size(); ++i) {
                // A new row before bytes 0, 32, 64 and so on; empty data stays {}. The reader
                // skips the breaks as blanks.
                if (i % 32 == 0) out += "\n" + indent + "  ";
                out += kHex[value.bytes[i] >> 4];
                out += kHex[value.bytes[i] & 15];
            }
            out += '}';
            break;
        }
    }
}

// Properties come before children, whatever their mix in the text that was read, since the tree
// keeps them in two lists.
void WriteObject(std::string& out, const LayoutObject& object, const std::string& indent) {
    out += indent + "object " + object.name + ": " + object.className + "\n";
    for (const LayoutProperty& property : object.properties) {
        out += indent + "  " + property.name + " = ";
        WriteValue(out, property.value, indent + "  ");
        out += "\n";
    }
    for (const LayoutObject& child : object.children) WriteObject(out, child, indent + "  ");
    out += indent + "end\n";
}

}  // namespace

LayoutObject ReadLayout(std::string_view text) {
    return Parser(text).ReadFile();
}

std::string WriteLayout(const LayoutObject& root) {
    std::string out;
    WriteObject(out, root, "");
    return out;
}

}  // namespace platform
