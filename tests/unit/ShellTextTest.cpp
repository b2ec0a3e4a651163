// Access letters, the message boxes' text rules and the monitor count message.
#include <gtest/gtest.h>

#include "app/WindowPlacement.h"
#include "platform/AccessLetters.h"
#include "platform/DialogText.h"

using Captions = std::vector<std::string>;

// One menu level: expected holds the captions in the same order, with "&" before the chosen
// letter. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct Letters {
    const char* name;
    Captions captions;
    Captions expected;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of Letters; without
// it a failure would print the struct's raw bytes.
void PrintTo(const Letters& letters, std::ostream* out) {
    *out << letters.name;
}

class AccessLetters : public testing::TestWithParam<Letters> {};

TEST_P(AccessLetters, AreDistinctWithinALevel) {
    EXPECT_EQ(platform::AssignAccessLetters(GetParam().captions), GetParam().expected);
}

// Each caption takes its first letter or digit that no earlier one has, ignoring case. In
// TopLevel, "Apri Video" takes A, so "About BivoraPlayer" moves on to b; the "-" separators stay
// as they are and use up nothing. In AllTaken the third caption finds both a and b gone and gets
// no mark. A literal "&" is doubled so that it is not read as a mark.
INSTANTIATE_TEST_SUITE_P(Levels, AccessLetters,
                         testing::Values(Letters{"TopLevel",
                                                 {"Apri Video", "Riproduzione", "-", "Conta monitor del pc", "-",
                                                  "About BivoraPlayer", "Esci"},
                                                 {"&Apri Video", "&Riproduzione", "-", "&Conta monitor del pc", "-",
                                                  "A&bout BivoraPlayer", "&Esci"}},
                                         Letters{"Submenu", {"Play", "Pausa", "Stop"}, {"&Play", "P&ausa", "&Stop"}},
                                         Letters{"CaseDoesNotMatter", {"abc", "Abd"}, {"&abc", "A&bd"}},
                                         Letters{"DigitsCount", {"1", "1a"}, {"&1", "1&a"}},
                                         Letters{"AllTaken", {"ab", "ba", "ab"}, {"&ab", "&ba", "ab"}},
                                         Letters{"LiteralAmpersandDoubled", {"R&B", "Rock"}, {"&R&&B", "R&ock"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Wrap {
    const char* name;
    std::string message;
    int width;  // in characters: the test measures one pixel per character
    std::vector<std::string> lines;
};

void PrintTo(const Wrap& wrap, std::ostream* out) {
    *out << wrap.name;
}

class MessageLines : public testing::TestWithParam<Wrap> {};

TEST_P(MessageLines, BreakAtLineEndsAndWrapAtWords) {
    // With one unit per character, the widths in the cases can be counted by hand.
    auto measure = [](const std::string& s) { return static_cast<int>(s.size()); };
    EXPECT_EQ(platform::BreakMessageLines(GetParam().message, GetParam().width, measure), GetParam().lines);
}

// WrapsAtWords at width 9: "one two" is 7 long and adding " three" makes 13, so the line breaks;
// "three four" is 10, one too many, so it breaks again. A line exactly as wide as the limit stays
// whole, and the 12 characters of "verylongword" are not split at width 5. An empty message still
// gives one empty line, not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageLines,
    testing::Values(Wrap{"CarriageReturnAlone", "video player\rVisita x", 100, {"video player", "Visita x"}},
                    Wrap{"LineFeedAlone", "a\nb", 100, {"a", "b"}}, Wrap{"PairIsOneBreak", "a\r\nb", 100, {"a", "b"}},
                    Wrap{"LineFeedThenReturnIsTwo", "a\n\rb", 100, {"a", "", "b"}},
                    Wrap{"WrapsAtWords", "one two three four", 9, {"one two", "three", "four"}},
                    Wrap{"ExactFitStays", "one two", 7, {"one two"}},
                    Wrap{"LongWordKeepsItsLine", "a verylongword b", 5, {"a", "verylongword", "b"}},
                    Wrap{"Empty", "", 10, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The last character decides, by its ASCII place relative to '.' (46): ')' is never reached in the
// first case, because the text already ends in '.', which does not sort after itself. '-' (45) and
// '!' (33) come before and add nothing, while '/' (47), '?' (63) and letters come after and get a
// full stop. Empty text has no last character and stays empty.
TEST(ExceptionBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(platform::ExceptionBoxText("File not found ($80070002)."), "File not found ($80070002).");
    EXPECT_EQ(platform::ExceptionBoxText("Access violation"), "Access violation.");
    EXPECT_EQ(platform::ExceptionBoxText("Really?"), "Really?.");  // '?' sorts after '.'
    EXPECT_EQ(platform::ExceptionBoxText("Stop!"), "Stop!");       // '!' sorts before it
    EXPECT_EQ(platform::ExceptionBoxText("ends with -"), "ends with -");
    EXPECT_EQ(platform::ExceptionBoxText("path /"), "path /.");
    EXPECT_EQ(platform::ExceptionBoxText(""), "");
}

// The wording is the same for one monitor as for several, and 1000 shows that no thousands
// separator is put in.
TEST(MonitorCountMessage, CarriesTheSpacesAroundAPlainNumber) {
    EXPECT_EQ(MonitorCountMessage(1), "Disponibile(i) 1 monitor(s) nel sistema grafico di questo pc");
    EXPECT_EQ(MonitorCountMessage(3), "Disponibile(i) 3 monitor(s) nel sistema grafico di questo pc");
    EXPECT_EQ(MonitorCountMessage(1000), "Disponibile(i) 1000 monitor(s) nel sistema grafico di questo pc");
}
