// What a picture says about itself: the chunk found in its bytes, its named
// lines, and the order in which its palette and the palette file give meaning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/png_text.h"
#include "labyrinth/labyrinth.h"
#include "labyrinth/labyrinth_meta.h"
#include "support/meta_png.h"
#include "support/temp_folder.h"

namespace {

// Three cells, left to right: black, grey, white.
std::vector<unsigned char> Picture()
{
    static const unsigned char rgb[] = {0, 0, 0, 128, 128, 128, 255, 255, 255};
    return EncodePng(RawImage{3, 1, 3, rgb});
}

// An iTXt chunk of the keyword, then `fields` (flag, method, language, translation) and the text.
std::vector<unsigned char> RawChunk(const std::string& fields, const std::string& text)
{
    // The length of 8 keeps the literal's terminating NUL, so the keyword is followed by the
    // separator byte an iTXt chunk needs, and `fields` start right after it.
    const std::string body = std::string("Quorvel", 8) + fields + text;
    std::vector<unsigned char> chunk;
    // Only the chunk's own bytes come back, with no PNG signature or header around them; the tests
    // splice it in with WithChunkAfterHeader.
    PutChunk(chunk, "iTXt", std::vector<unsigned char>(body.begin(), body.end()));
    return chunk;
}

TEST(PngText, TheChunkIsReadWholeOrNotAtAllWithItsReason)
{
    const std::vector<unsigned char> plain = Picture();
    const std::vector<unsigned char> good = TextChunk("Quorvel", "Title: A\n");
    std::vector<unsigned char> badCrc = good;
    badCrc[good.size() - 6] ^= 1;   // a text byte, the CRC left as it was
    std::vector<unsigned char> cut = WithChunkAfterHeader(plain, good);
    // 8 signature bytes plus the 25-byte IHDR chunk (13 data bytes and 12 of length, type and CRC)
    // come first, so dropping 2 from the spliced chunk's size ends the file inside its CRC.
    cut.resize(8 + 25 + good.size() - 2);
    // 70000 bytes claimed, the keyword and nothing else there.
    const std::vector<unsigned char> huge = {0x00, 0x01, 0x11, 0x70, 'i', 'T', 'X', 't', 'Q', 'u', 'o', 'r', 'v', 'e', 'l', 0};
    struct Case {
        const char* what;
        std::vector<unsigned char> file;
        PngTextProblem problem;
    };
    const Case cases[] = {
        {"no chunk", plain, PngTextProblem::ABSENT},
        {"another keyword", WithChunkAfterHeader(plain, TextChunk("Quorvelx", "Title: A")), PngTextProblem::ABSENT},
        {"read", WithChunkAfterHeader(plain, good), PngTextProblem::NONE},
        {"compressed", WithChunkAfterHeader(plain, TextChunk("Quorvel", "Title: A\n", true)), PngTextProblem::NONE},
        {"cut short", cut, PngTextProblem::CHUNK_CUT},
        {"a byte changed", WithChunkAfterHeader(plain, badCrc), PngTextProblem::CHECKSUM},
        {"too long a chunk, judged by its length", WithChunkAfterHeader(plain, huge), PngTextProblem::TOO_LONG},
        {"inflates past 64 KiB", WithChunkAfterHeader(plain, TextChunk("Quorvel", std::string(70000, 'a'), true)),
         PngTextProblem::TOO_LONG},
        {"compression flag 2", WithChunkAfterHeader(plain, RawChunk(std::string("\2\0\0\0", 4), "x")), PngTextProblem::HEADER},
        {"language tag without its end", WithChunkAfterHeader(plain, RawChunk(std::string("\0\0en", 4), "")),
         PngTextProblem::HEADER},
        {"compression method 1", WithChunkAfterHeader(plain, RawChunk(std::string("\1\1\0\0", 4), "x")),
         PngTextProblem::COMPRESSION_METHOD},
        {"no zlib stream", WithChunkAfterHeader(plain, RawChunk(std::string("\1\0\0\0", 4), "xyz")),
         PngTextProblem::DAMAGED_STREAM},
        {"an overlong UTF-8 form", WithChunkAfterHeader(plain, TextChunk("Quorvel", "\xC0\x80")), PngTextProblem::NOT_UTF8},
        {"a NUL in the text", WithChunkAfterHeader(plain, TextChunk("Quorvel", std::string("a\0b", 3))),
         PngTextProblem::NOT_UTF8},
        {"two chunks", WithChunkAfterHeader(WithChunkAfterHeader(plain, good), good), PngTextProblem::TWICE},
    };
    // Each case ends in exactly one problem, and the keyword match is whole: "Quorvelx" reads as
    // ABSENT, not as a prefix match.
    for (const Case& c : cases) {
        const PngText found = FindPngText(c.file.data(), c.file.size(), META_KEYWORD);
        EXPECT_EQ(found.problem, c.problem) << c.what;
        // The text is empty for every problem, so a refused chunk never yields partial text.
        EXPECT_EQ(found.text, c.problem == PngTextProblem::NONE ? "Title: A\n" : "") << c.what;
        // Only enumerators ordered after ABSENT are required to have a non-empty description.
        if (c.problem > PngTextProblem::ABSENT) {
            EXPECT_STRNE(PngTextProblemText(c.problem), "") << c.what;
        }
    }
}

TEST(LabyrinthMeta, EachNamedLineAndEachDamage)
{
    // "the longest title" of 120 characters passes and one more character fails, which pins the
    // limit at exactly 120.
    const std::string longest(120, 'x');
    struct Case {
        const char* what;
        std::string text;
        MetaProblem problem;
        // Refusal cases name only the problem; these defaults are never compared for them, because
        // the loop continues first.
        const char* title = "";
        Facing facing = FACING_AS_ALWAYS;
        uint32_t par = NO_PAR_GIVEN;
        unsigned rows = 0;
    };
    // In "all of it" the trailing blank and CR are cut from the title, and the two lines "w…" and
    // "s…" count as palette rows. "Title:" with nothing after it and a line that is not a named
    // one are both accepted.
    const Case cases[] = {
        {"all of it", "Title: Castle Keep \r\nAuthor: Ann\nFacing: E\nPar: 90\nw1 2 3\ns4 5 6\r\n", MetaProblem::NONE,
         "Castle Keep", FACING_EAST, 90, 2},
        {"a small letter", "Facing: w", MetaProblem::NONE, "", FACING_WEST, NO_PAR_GIVEN, 0},
        {"a kind T is a palette line", "a comment\nT10 20 30\nTitle:", MetaProblem::NONE, "", FACING_AS_ALWAYS,
         NO_PAR_GIVEN, 1},
        {"the longest title", "Title: " + longest, MetaProblem::NONE, longest.c_str(), FACING_AS_ALWAYS, NO_PAR_GIVEN, 0},
        {"a title too long", "Title: x" + longest, MetaProblem::TITLE_TOO_LONG},
        {"an author too long", "Author: x" + longest, MetaProblem::AUTHOR_TOO_LONG},
        {"two headings", "Facing: NE", MetaProblem::BAD_FACING},
        {"no par", "Par: 0", MetaProblem::BAD_PAR},
        {"par beyond a day", "Par: 86401", MetaProblem::BAD_PAR},
        {"par in fractions", "Par: 1.5", MetaProblem::BAD_PAR},
        {"two titles", "Title: a\nTitle: b", MetaProblem::NAMED_TWICE},
    };
    for (const Case& c : cases) {
        LabyrinthMeta meta;
        Palette palette;
        // A known entry is put in first so that a refusal can be seen to leave the palette
        // untouched.
        palette.entries[0] = PaletteEntry{'z', 9, 9, 9};
        const MetaRefusal refusal = ParseMetaText(c.text.data(), c.text.size(), meta, palette);
        EXPECT_EQ(refusal.problem, c.problem) << c.what;
        if (c.problem != MetaProblem::NONE) {
            // A refused text also leaves `present` false, so none of the named values count as
            // given.
            EXPECT_FALSE(meta.present) << c.what;
            EXPECT_EQ(palette.entries[0].letter, 'z') << "nothing taken: " << c.what;
            continue;
        }
        EXPECT_STREQ(meta.title, c.title) << c.what;
        EXPECT_EQ(meta.facing, c.facing) << c.what;
        EXPECT_EQ(meta.parSeconds, c.par) << c.what;
        EXPECT_EQ(meta.paletteRows, c.rows) << c.what;
    }
}

// The picture's own palette lines, else the palette file; a chunk not
// believed leaves the picture as it would be without it.
TEST(LabyrinthMeta, ThePicturesOwnPaletteComesFirst)
{
    TempFolder folder;
    const std::string file = folder.File("Palette.txt");
    // The file gives black the wall kind; `swapped` gives it the start kind, so cell (0,0), which
    // is black, shows which list was used.
    std::ofstream(file) << "w0 0 0\ng128 128 128\ns255 255 255\n";
    const std::string swapped = "s0 0 0\ng128 128 128\nw255 255 255\n";
    std::vector<unsigned char> damaged = TextChunk("Quorvel", swapped);
    // Flipping one byte breaks the checksum, so FindPngText refuses the chunk and the file's
    // palette decides.
    damaged[damaged.size() - 6] ^= 1;
    struct Case {
        const char* what;
        std::vector<unsigned char> chunk;
        bool withFile;
        CellKind first;
        unsigned listedRows;
        MetaProblem ignored;
    };
    // Every case lists 3 rows, from the chunk or the file. A title-only chunk falls back to the
    // file. A bad named line discards the whole chunk, its valid palette lines included, and the
    // reason is kept in meta.ignored.
    const Case cases[] = {
        {"no chunk", {}, true, CELL_WALL, 3, MetaProblem::NONE},
        {"its own palette", TextChunk("Quorvel", swapped), true, CELL_START, 3, MetaProblem::NONE},
        {"its own palette, no file", TextChunk("Quorvel", swapped), false, CELL_START, 3, MetaProblem::NONE},
        {"a title only", TextChunk("Quorvel", "Title: T"), true, CELL_WALL, 3, MetaProblem::NONE},
        {"a damaged chunk", damaged, true, CELL_WALL, 3, MetaProblem::CHUNK},
        {"a bad named line", TextChunk("Quorvel", swapped + "Par: x"), true, CELL_WALL, 3, MetaProblem::BAD_PAR},
    };
    for (const Case& c : cases) {
        const std::string picture = folder.Write("p.png", c.chunk.empty() ? Picture() : WithChunkAfterHeader(Picture(), c.chunk));
        Labyrinth read;
        // "none.txt" does not exist, so the no-file case passes only because the chunk's own
        // palette lines stand in for the file.
        const LabyrinthRefusal refusal = ReadLabyrinth(picture.c_str(), c.withFile ? file.c_str() : "none.txt", read);
        // The assertion stops the case before the cells of a refused load are read.
        ASSERT_FALSE(Refused(refusal)) << c.what << ": " << LabyrinthRefusalText(refusal);
        EXPECT_EQ(KindAt(read, 0, 0), c.first) << c.what;
        EXPECT_EQ(read.listedRows, c.listedRows) << c.what;
        EXPECT_EQ(read.meta.ignored.problem, c.ignored) << c.what;
        // `read` is declared per case, so what each ReadLabyrinth allocated is released before the
        // next case.
        ReleaseLabyrinth(read);
    }
}

}  // namespace
