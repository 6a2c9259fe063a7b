/*
 * Checks a settings text held in memory, made of sections with key lines. A test parses text with
 * FromText or FromBytes, edits it with Set or Remove, then looks at single values or at the whole
 * output of ToBytes, which also pins down line order, spelling and untouched lines. Get tells a
 * missing key (nullopt) from an empty one, while Read gives empty text for both. Two tests run
 * thousands of random steps beside a std::map and now and then replace the object by its own
 * reparsed output, so edits in memory and a fresh parse must agree.
 */
#include "settings/ProfileFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace tapwell {
namespace {

TEST(ProfileFile, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    ProfileFile file = ProfileFile::FromText("[FORM]\r\nAction=1\r\n");
    file.Set("Form", "BGColor", "11825991");
    // Overwriting changes only what follows the equals sign: the line keeps the spelling Action
    // although the call says ACTION.
    file.Set("form", "ACTION", "0");
    EXPECT_EQ(file.ToBytes(), "[FORM]\r\nAction=0\r\nBGColor=11825991\r\n");
    EXPECT_EQ(file.Read("fOrM", "bgcolor"), "11825991");
}

TEST(ProfileFile, ReplacesInPlaceAndKeepsEveryOtherLine) {
    ProfileFile file = ProfileFile::FromText("; made by hand\n[X]\n0=10\n; row two\n1=20\n\n[Y]\n0=5\n");
    file.Set("X", "0", "11");
    // Key 2 is new to [X], so it goes in after 1=20 but before the blank line that ends the
    // section. The unknown section Clicks in the next call is added at the end of the text.
    file.Set("X", "2", "30");
    file.Set("Clicks", "Total#", "7");
    // Each line comes out with CR LF although the input used bare LF.
    EXPECT_EQ(file.ToBytes(),
              "; made by hand\r\n[X]\r\n0=11\r\n; row two\r\n1=20\r\n2=30\r\n\r\n"
              "[Y]\r\n0=5\r\n[Clicks]\r\nTotal#=7\r\n");
}

TEST(ProfileFile, MissingSectionOrKeyReadsEmpty) {
    ProfileFile file = ProfileFile::FromText("[X]\n0=1\n");
    EXPECT_EQ(file.Get("X", "1"), std::nullopt);
    EXPECT_EQ(file.Get("Y", "0"), std::nullopt);
    EXPECT_EQ(file.Read("Y", "0"), "");
    EXPECT_EQ(file.Get("X", "0"), "1");
}

TEST(ProfileFile, BlanksAroundNamesAndValuesAreDroppedOnRead) {
    // Blanks are dropped around the header, inside its brackets, around the key and around the
    // value, the tab included. "Y=" is a key with an empty value, so Get gives empty text for it
    // and not nullopt.
    ProfileFile file = ProfileFile::FromText("  [ Time ]  \n  X  =  12 \t\nY=\n");
    EXPECT_EQ(file.Read("Time", "X"), "12");
    EXPECT_EQ(file.Get("Time", "Y"), "");
    file.Set("Time", "Z", "  padded  ");
    EXPECT_NE(file.ToBytes().find("Z=  padded  \r\n"), std::string::npos);  // stored as given
    EXPECT_EQ(file.Read("Time", "Z"), "padded");
}

TEST(ProfileFile, TheFirstOfDuplicateSectionsAndKeysIsTheOneUsed) {
    ProfileFile file = ProfileFile::FromText("[X]\n0=first\n0=second\n[x]\n0=third\n1=other\n");
    EXPECT_EQ(file.Read("X", "0"), "first");
    EXPECT_EQ(file.Get("X", "1"), std::nullopt);  // only in the second [x]
    // The write must land on the line that reads use. Were 0=second or 0=third changed instead,
    // the next read would still give the old value.
    file.Set("X", "0", "new");
    EXPECT_EQ(file.ToBytes(), "[X]\r\n0=new\r\n0=second\r\n[x]\r\n0=third\r\n1=other\r\n");
}

// Later duplicates are kept as plain text: a new key of a section still goes
// into the section's own lines, before a duplicate that follows it, and in
// front of the blank lines that end it, also after a line of junk.
TEST(ProfileFile, NewKeysGoBeforeLaterDuplicatesAndBeforeTrailingBlankLines) {
    ProfileFile file = ProfileFile::FromText("[A]\nk=1\n[B]\nx=1\nx=2\njunk\n\n  \n[a]\nk=2\n[]\n[]\n[C]\n");
    file.Set("B", "y", "3");
    file.Set("A", "k", "4");
    // Inserting m after k=4 moves every line from [B] on down by one, so whatever remembers the
    // place of a later line has to follow.
    file.Set("A", "m", "5");
    EXPECT_EQ(file.ToBytes(),
              "[A]\r\nk=4\r\nm=5\r\n[B]\r\nx=1\r\nx=2\r\njunk\r\ny=3\r\n\r\n  \r\n[a]\r\nk=2\r\n"
              "[]\r\n[]\r\n[C]\r\n");
    // Thirteen lines were parsed and two were added, y and m. Setting k reused its line, so the
    // count is 15.
    EXPECT_EQ(file.LineCount(), 15u);
    const ProfileFile again = ProfileFile::FromBytes(file.ToBytes());
    EXPECT_EQ(again.Read("A", "m"), "5");
    EXPECT_EQ(again.Read("B", "y"), "3");
    EXPECT_EQ(again.Read("B", "x"), "1");
}

TEST(ProfileFile, KeysBeforeAnySectionBelongToNone) {
    ProfileFile file = ProfileFile::FromText("Action=1\n[FORM]\nLoop=yes\n");
    EXPECT_EQ(file.Get("FORM", "Action"), std::nullopt);
    // The Action line above the header cannot be reached through FORM, so this adds a second one
    // inside the section and leaves the first as it was.
    file.Set("FORM", "Action", "0");
    EXPECT_EQ(file.ToBytes(), "Action=1\r\n[FORM]\r\nLoop=yes\r\nAction=0\r\n");
}

TEST(ProfileFile, EveryKindOfLineEndEndsALine) {
    // The first text has no line end after j=2: the last line counts even when nothing closes it.
    for (const char* text : {"[A]\r\nk=1\r\nj=2", "[A]\nk=1\nj=2\n", "[A]\rk=1\rj=2\r"}) {
        ProfileFile file = ProfileFile::FromText(text);
        EXPECT_EQ(file.Read("A", "k"), "1") << text;
        EXPECT_EQ(file.Read("A", "j"), "2") << text;
    }
}

TEST(ProfileFile, OddLinesSurviveAndMatchNothing) {
    // A line with no name before its equals sign, one with no equals sign and a comment are no
    // keys. "[broken" lacks its bracket and opens no section, so k still belongs to [A]. The value
    // starts after the first equals sign, which makes it 1=2.
    const char* text = "[A]\n=novalue\nnokey\n[broken\n;k=commented\nk=1=2\n";
    ProfileFile file = ProfileFile::FromText(text);
    EXPECT_EQ(file.Get("A", ""), std::nullopt);
    EXPECT_EQ(file.Get("A", ";k"), std::nullopt);
    EXPECT_EQ(file.Get("A", "nokey"), std::nullopt);
    EXPECT_EQ(file.Read("A", "k"), "1=2");
    EXPECT_EQ(file.ToBytes(), "[A]\r\n=novalue\r\nnokey\r\n[broken\r\n;k=commented\r\nk=1=2\r\n");
}

TEST(ProfileFile, LongValuesReadBackWhole) {
    std::string note(300, 'n');
    // 1 << 20 is 1,048,576 characters; a buffer of fixed size anywhere on the way out or back
    // would cut it short.
    std::string huge(1 << 20, 'h');
    ProfileFile file;
    file.Set("Notes", "0", note);
    file.Set("TextType", "0", huge);
    ProfileFile again = ProfileFile::FromBytes(file.ToBytes());
    EXPECT_EQ(again.Read("Notes", "0"), note);
    EXPECT_EQ(again.Read("TextType", "0"), huge);
}

TEST(ProfileFile, NulBytesAndGarbageLoadWithoutHarm) {
    const char raw[] = "[A]\0x\nk=v\0w\n\xff\xfe[B]\nq=1\n";
    // The length is passed because a string built from the bare pointer would end at the first
    // NUL, right after [A]. The 1 taken off is the literal's own closing zero.
    std::string bytes(raw, sizeof raw - 1);
    ProfileFile file = ProfileFile::FromBytes(bytes);
    EXPECT_EQ(file.Read("A", "k"), std::string("v\0w", 3));
    EXPECT_EQ(file.Read("B", "q"), "");  // "\xff\xfe[B]" is not a section line
    // As the line with [B] opens no section, q=1 falls to the section before it.
    EXPECT_EQ(file.Read("A", "q"), "1");
    EXPECT_EQ(ProfileFile::FromBytes(file.ToBytes()).ToBytes(), file.ToBytes());
}

TEST(ProfileFile, RefusesWhatCannotBeOneLine) {
    ProfileFile file;
    // Each refused text would read back as something else: a line break splits the value, an
    // equals sign moves the end of the key, a bracket closes the header early, and an empty key
    // matches nothing.
    EXPECT_THROW(file.Set("A", "k", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(file.Set("A", "k=", "v"), std::invalid_argument);
    EXPECT_THROW(file.Set("A]", "k", "v"), std::invalid_argument);
    EXPECT_THROW(file.Set("A", "", "v"), std::invalid_argument);
    // A refused Set leaves nothing behind, not even the header of a section it would have had to
    // add.
    EXPECT_EQ(file.ToBytes(), "");
}

TEST(ProfileFile, ReadsWindows1252AndWritesUtf8) {
    // EF followed by a plain letter is not valid UTF-8, so the bytes are taken as Windows-1252: EF
    // becomes C3 AF, and 80, the euro sign there, becomes E2 82 AC.
    ProfileFile file = ProfileFile::FromBytes("[TextType]\r\n0=na\xEFve \x80\r\n");
    EXPECT_EQ(file.Read("TextType", "0"), "na\xC3\xAFve \xE2\x82\xAC");
    EXPECT_EQ(file.ToBytes(), "[TextType]\r\n0=na\xC3\xAFve \xE2\x82\xAC\r\n");
}

TEST(ProfileFile, ALongLineIsJustALine) {
    std::string line(1 << 20, 'z');
    ProfileFile file = ProfileFile::FromText("[A]\n" + line + "\nk=1\n");
    EXPECT_EQ(file.Read("A", "k"), "1");
    EXPECT_EQ(file.LineCount(), 3u);
}

}  // namespace
}  // namespace tapwell

namespace tapwell {
namespace {

// Random writes and reads, in random letter case, against a plain map: every
// read must give what the map gives, also after writing the file out and
// parsing it again.
TEST(ProfileFile, AgreesWithASimpleModelOnRandomWork) {
    // The fixed seed gives the same steps on every run, so a failing step number can be reached
    // again.
    std::mt19937 random(20261216);
    auto name = [&](int n) {
        std::string s = "k" + std::to_string(n);
        for (char& c : s) {
            // Digits pass through toupper unchanged, so k7 may become K7 but stays the same key.
            // The cast is needed because toupper is undefined for negative values.
            if (random() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return s;
    };
    // S2 is not there at first, so the first write to it has to create the section. The model
    // starts with the one key the text holds.
    ProfileFile file = ProfileFile::FromText("[S0]\n\n[S1]\nk3=pre\n\n");
    std::map<std::pair<int, int>, std::string> model{{{1, 3}, "pre"}};
    for (int step = 0; step < 5000; ++step) {
        int section = static_cast<int>(random() % 3), key = static_cast<int>(random() % 40);
        std::string s = "s" + std::to_string(section);
        if (random() % 3 == 0) {
            std::string value = "v" + std::to_string(random() % 1000);
            file.Set(s, name(key), value);
            model[{section, key}] = value;
        } else {
            auto it = model.find({section, key});
            ASSERT_EQ(file.Get(s, name(key)), it == model.end() ? std::nullopt : std::optional(it->second))
                << "step " << step;
        }
        // This happens at steps 999, 1999 and so on to 4999, the last step, so the reads after the
        // loop run on a freshly parsed file.
        if (step % 1000 == 999) file = ProfileFile::FromBytes(file.ToBytes());
    }
    // Row after row, as the table routines read.
    for (const auto& [where, value] : model) {
        EXPECT_EQ(file.Read("S" + std::to_string(where.first), "K" + std::to_string(where.second)), value);
    }
}

}  // namespace
}  // namespace tapwell

namespace tapwell {
namespace {

// Removing deletes the key's line and nothing else; a section of ours that
// loses its last key goes with its header, while one with other lines, or one
// that was empty to begin with, stays.
TEST(ProfileFile, RemoveDeletesOneKeyAndASectionLeftWithNothing) {
    ProfileFile file = ProfileFile::FromText("[Keep]\n[X]\n0=10\n; note\n1=20\n[WaitFor]\n2=colour\n[Y]\n0=5\n");
    EXPECT_TRUE(file.Remove("x", "0"));
    EXPECT_FALSE(file.Remove("X", "0"));  // gone already
    EXPECT_FALSE(file.Remove("X", "7"));
    EXPECT_FALSE(file.Remove("Nowhere", "0"));
    // Blanks around the given name are dropped before it is matched, so this finds key 2.
    EXPECT_TRUE(file.Remove("WaitFor", " 2 "));
    EXPECT_EQ(file.Get("X", "0"), std::nullopt);
    EXPECT_EQ(file.Read("X", "1"), "20");
    EXPECT_EQ(file.Get("WaitFor", "2"), std::nullopt);
    EXPECT_EQ(file.ToBytes(), "[Keep]\r\n[X]\r\n; note\r\n1=20\r\n[Y]\r\n0=5\r\n");
    // Of nine lines three are gone: 0=10, 2=colour and the header [WaitFor].
    EXPECT_EQ(file.LineCount(), 6u);
    // Written again, a removed key comes back at its section's end.
    file.Set("WaitFor", "2", "picture");
    file.Set("X", "0", "11");
    // The section that was removed returns to its old place between [X] and [Y], not to the end of
    // the text. Key 0 does not get its old place back and follows 1=20.
    EXPECT_EQ(file.ToBytes(), "[Keep]\r\n[X]\r\n; note\r\n1=20\r\n0=11\r\n[WaitFor]\r\n2=picture\r\n[Y]\r\n0=5\r\n");
    EXPECT_EQ(file.Read("X", "0"), "11");
    EXPECT_EQ(ProfileFile::FromBytes(file.ToBytes()).ToBytes(), file.ToBytes());
}

// Setting, removing and reading at random in a few sections agrees with a
// map, also after writing the file out and parsing it again.
TEST(ProfileFile, RemovingAgreesWithASimpleModelOnRandomWork) {
    std::mt19937 random(20270103);
    ProfileFile file = ProfileFile::FromText("[S0]\n\n[S1]\nk3=pre\n; kept\n\n");
    std::map<std::pair<int, int>, std::string> model{{{1, 3}, "pre"}};
    for (int step = 0; step < 6000; ++step) {
        const int section = static_cast<int>(random() % 3), key = static_cast<int>(random() % 30);
        const std::string s = "S" + std::to_string(section), k = "k" + std::to_string(key);
        // 0 sets, 1 removes, and 2 and 3 read, so about half of the steps are reads.
        const unsigned what = random() % 4;
        if (what == 0) {
            const std::string value = "v" + std::to_string(random() % 1000);
            file.Set(s, k, value);
            model[{section, key}] = value;
        } else if (what == 1) {
            // For a map, erase returns 1 if the key was there and 0 if not, so Remove must answer
            // true in just the first case.
            ASSERT_EQ(file.Remove(s, k), model.erase({section, key}) == 1) << "step " << step;
        } else {
            auto it = model.find({section, key});
            ASSERT_EQ(file.Get(s, k), it == model.end() ? std::nullopt : std::optional(it->second)) << "step " << step;
        }
        if (step % 1000 == 999) file = ProfileFile::FromBytes(file.ToBytes());
    }
    const ProfileFile reread = ProfileFile::FromBytes(file.ToBytes());
    for (int section = 0; section < 3; ++section) {
        // All 90 possible keys are asked for, absent ones too: a removed key that came back would
        // go unseen if only the model's entries were walked.
        for (int key = 0; key < 30; ++key) {
            auto it = model.find({section, key});
            EXPECT_EQ(reread.Get("S" + std::to_string(section), "k" + std::to_string(key)),
                      it == model.end() ? std::nullopt : std::optional(it->second));
        }
    }
    // The note keeps S1 from counting as empty, so it must survive even if S1 loses its last key
    // on the way.
    EXPECT_NE(file.ToBytes().find("; kept"), std::string::npos);
}

TEST(ProfileFile, TextBeginningWithAByteOrderMarkCharacterSurvivesAWriteAndRead) {
    ProfileFile file = ProfileFile::FromBytes("\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=1\r\n");
    EXPECT_EQ(file.Get("A", "k"), std::nullopt);  // the second mark is text: no section line
    std::string written = file.ToBytes();
    // Were the text's own mark written with none before it, the next parse would take it for the
    // encoding mark and drop it, and [A] would turn into a section.
    EXPECT_EQ(ProfileFile::FromBytes(written).ToBytes(), written);
}

}  // namespace
}  // namespace tapwell
