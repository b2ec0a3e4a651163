// The layout text format: what it reads, what it refuses, and that writing reads back the same.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/Exception.h"
#include "platform/LayoutReader.h"

using platform::LayoutObject;
using platform::LayoutValue;
using platform::ReadLayout;

TEST(LayoutReader, ReadsObjectsPropertiesAndChildrenInOrder) {
    LayoutObject root = ReadLayout(R"(
object FormPlaySnap: TFormPlaySnap
  Left = 197   // a comment
  Caption = 'It''s ' #13 'two lines'
  Color = $00FF8000
  Offset = -11
  ScreenSnap = True
  PopupMenu = FormPlaySnap.PopupMenu1
  MediaType.data = {
    76 69 64 73
    00ff}
  object First: TFirst
  end
  object Second: TSecond
    object Inner: TInner
      Caption = ''
    end
  end
end
)");
    EXPECT_EQ(root.name, "FormPlaySnap");
    EXPECT_EQ(root.className, "TFormPlaySnap");
    ASSERT_EQ(root.properties.size(), 7u);
    EXPECT_EQ(root.properties[0].value, LayoutValue::Integer(197));
    EXPECT_EQ(root.properties[0].line, 3);
    // A doubled quote stands for one quote, and #13 adds a carriage return. The adjoining pieces
    // become one string.
    EXPECT_EQ(root.properties[1].value, LayoutValue::String("It's \rtwo lines"));
    EXPECT_EQ(root.properties[2].value, LayoutValue::Integer(0x00FF8000));
    EXPECT_EQ(root.properties[3].value, LayoutValue::Integer(-11));
    // The reader keeps True as a plain word and gives it no boolean meaning, just as it leaves the
    // dotted reference below unresolved.
    EXPECT_EQ(root.properties[4].value, LayoutValue::Identifier("True"));
    EXPECT_EQ(root.properties[5].value, LayoutValue::Identifier("FormPlaySnap.PopupMenu1"));
    EXPECT_EQ(root.properties[6].name, "MediaType.data");
    // Spaces and line breaks between the hex digits are skipped, and lower case digits are
    // accepted.
    EXPECT_EQ(root.properties[6].value, LayoutValue::Binary({0x76, 0x69, 0x64, 0x73, 0x00, 0xFF}));
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].name, "First");
    // at() throws if an element is absent, where operator[] would read out of bounds; only the
    // root's own counts are asserted above.
    EXPECT_EQ(root.children[1].children.at(0).className, "TInner");
    EXPECT_EQ(root.children[1].children.at(0).properties.at(0).value, LayoutValue::String(""));
}

struct BadLayout {
    const char* text;
    const char* fault;  // part of the message
};

void PrintTo(const BadLayout& bad, std::ostream* out) {
    *out << bad.fault;
}

class LayoutReaderRefuses : public testing::TestWithParam<BadLayout> {};

TEST_P(LayoutReaderRefuses, WithTheLineAndTheFault) {
    try {
        ReadLayout(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const platform::ELayoutError& error) {
        // Only part of the message is compared, so its wording may grow around the fault. The next
        // check asks for a line prefix but not for a particular number.
        EXPECT_NE(std::string(error.what()).find(GetParam().fault), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("layout line "), std::string::npos) << error.what();
    }
}

// Each text breaks one rule. {ABC} leaves half a byte over, #300 is beyond the 255 that fits in a
// byte, and the twenty nines do not fit in 64 bits, so that number is refused and not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Faults, LayoutReaderRefuses,
    testing::Values(BadLayout{"", "name was expected"}, BadLayout{"object A: TA\n", "'end' was expected"},
                    BadLayout{"object A TA\nend", "':' was expected"},
                    BadLayout{"object A: TA\n  Caption = 'open\nend", "not closed"},
                    BadLayout{"object A: TA\n  Data = {ABC}\nend", "odd number"},
                    BadLayout{"object A: TA\n  Data = {GG}\nend", "hex digits"},
                    BadLayout{"object A: TA\n  Left = 12ab\nend", "malformed number"},
                    BadLayout{"object A: TA\n  Left = 99999999999999999999\nend", "malformed number"},
                    BadLayout{"object A: TA\n  Caption = #300\nend", "character code"},
                    BadLayout{"object A: TA\n  Left 5\nend", "'=' was expected"},
                    BadLayout{"object A: TA\n  Left = \nend", "'end' was expected"},  // 'end' taken as the value
                    BadLayout{"object A: TA\nend\nobject B: TB\nend", "after the last 'end'"}),
    // The fault, then the case's place in the table (two layouts may fail with the same fault).
    [](const testing::TestParamInfo<BadLayout>& info) {
        std::string name;
        // Runs of other characters become one underscore, and none is put at the front. "'end' was
        // expected" at index 1 becomes "end_was_expected_1"; "after the last 'end'" already ends
        // in an underscore, so only its index 11 is added. name.back() needs at least one letter
        // or digit in the fault, which each entry has.
        for (const char* c = info.param.fault; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        return name + (name.back() == '_' ? "" : "_") + std::to_string(info.index);
    });

TEST(LayoutReader, RefusesNestingBeyondItsLimitWithoutOverflowingTheStack) {
    std::string text;
    // Every line opens an object inside the one before, 10000 levels deep. Unlimited recursion
    // could use up the stack and end the whole test process, where a depth limit gives an ordinary
    // exception.
    for (int i = 0; i < 10000; ++i) text += "object A: TA\n";
    EXPECT_THROW(ReadLayout(text), platform::ELayoutError);
}

TEST(LayoutWriter, WritesWhatReadsBackUnchanged) {
    LayoutObject root;
    root.name = "Root";
    root.className = "TRoot";
    // Quotes, a line break and a tab are the characters a writer has to encode for the text to
    // survive. The 0 is the line number; it is not compared below, since reading assigns real
    // ones.
    root.properties.push_back({"Caption", LayoutValue::String("a 'quoted'\r\nline\t!"), 0});
    root.properties.push_back({"Left", LayoutValue::Integer(-42), 0});
    root.properties.push_back({"Align", LayoutValue::Identifier("alClient"), 0});
    std::vector<std::uint8_t> bytes(72);
    // The product wraps at 256, so index 7 gives 259 - 256 = 3. As 37 is odd, the 72 bytes all
    // differ, and a lost or swapped one shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    root.properties.push_back({"MediaType.data", LayoutValue::Binary(bytes), 0});
    root.properties.push_back({"Empty", LayoutValue::String(""), 0});
    LayoutObject child;
    child.name = "Child";
    child.className = "TChild";
    root.children.push_back(child);

    LayoutObject again = ReadLayout(platform::WriteLayout(root));
    // Asserted first, because the loop indexes both lists by the original's size.
    ASSERT_EQ(again.properties.size(), root.properties.size());
    for (std::size_t i = 0; i < root.properties.size(); ++i) {
        EXPECT_EQ(again.properties[i].name, root.properties[i].name);
        // Comparing one property at a time lets a failure name the property that changed.
        EXPECT_EQ(again.properties[i].value, root.properties[i].value) << root.properties[i].name;
    }
    ASSERT_EQ(again.children.size(), 1u);
    EXPECT_EQ(again.children[0].className, "TChild");
}
