// quorvel-tool embed and extract: a labyrinth that travels as one PNG, its
// palette, title, author, facing and par in its own "Quorvel" text chunk.
#include "tool_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_data.h"
#include "image/image_reader.h"
#include "image/png_text.h"
#include "labyrinth/labyrinth.h"
#include "labyrinth/labyrinth_meta.h"
#include "png_writer.h"

// Usage text for embed: printed to stdout for --help, and to stderr after an argument error,
// before exit code 2.
static const char EMBED_HELP[] =
    "usage: quorvel-tool embed PICTURE OUT.png [--palette FILE] [--title T] [--author A]\n"
    "                          [--facing N|E|S|W] [--par SECONDS]\n"
    "\n"
    "Writes OUT.png: PICTURE (PNG, or BMP converted to PNG) with a text chunk\n"
    "(iTXt, keyword \"Quorvel\") that gives the labyrinth its own meaning, so it\n"
    "plays alike wherever it goes: the palette entries of FILE (default: those\n"
    "PICTURE already carries, else the palette the game would take for it), and\n"
    "the lines \"Title: T\", \"Author: A\", \"Facing: E\" (the heading at the\n"
    "start; north is up in the picture) and \"Par: SECONDS\" (shown instead of the\n"
    "par the game works out), each kept from PICTURE's own chunk unless given.\n"
    "Title and author take up to 120 bytes of UTF-8; par 1 to 86400 seconds.\n"
    "The picture's pixels and its other chunks are kept as they are.\n"
    "\n"
    "Exit codes: 0 written; 1 PICTURE or FILE unreadable, or OUT not written;\n"
    "2 wrong arguments.\n";

// Usage text for extract: goes to stdout for --help and to stderr when the argument count is
// wrong.
static const char EXTRACT_HELP[] =
    "usage: quorvel-tool extract PICTURE.png\n"
    "  Prints the lines of PICTURE's \"Quorvel\" chunk as they stand. Exit 0 done;\n"
    "  1 no such chunk, or one the game does not believe (the reason on stderr);\n"
    "  2 wrong arguments.\n";

// Only the exact spellings match, so "--HELP" or "-help" count as ordinary arguments.
static bool IsHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// The fixed eight-byte signature that opens every PNG file.
static const unsigned char PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The size test comes first so memcmp never reads past a file shorter than the signature.
static bool IsPng(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0;
}

// ReadImageFile hands over a new[] buffer capped at MAX_IMAGE_FILE_BYTES; it is copied into
// `bytes` and freed here. On failure `bytes` is left untouched.
static bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!ReadImageFile(path, MAX_IMAGE_FILE_BYTES, data, size)) return false;
    bytes.assign(data, data + size);
    delete[] data;
    return true;
}

// ---------------------------------------------------------------------------
// embed

struct EmbedRequest {
    // Each field points into argv; null means the option was not given, and MetaText then falls
    // back to the picture's own chunk.
    const char* picture = nullptr;
    const char* out = nullptr;
    const char* palette = nullptr;
    const char* title = nullptr;
    const char* author = nullptr;
    const char* facing = nullptr;
    const char* par = nullptr;
};

// Matches only when argv[i] is exactly `option` and a value follows, and moves i past that value.
// An option given twice keeps its last value. An option with nothing after it falls through and is
// refused as an unexpected argument, because it starts with '-'.
static bool TakeValue(int argc, char** argv, int& i, const char* option, const char*& value)
{
    if (std::strcmp(argv[i], option) != 0 || i + 1 >= argc) return false;
    value = argv[++i];
    return true;
}

// Returns -1 when the request is whole, else the exit code after saying why.
static int ParseEmbed(int argc, char** argv, EmbedRequest& request)
{
    // At most two positional arguments; a third one is refused with exit 2.
    const char* positional[2] = {};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(EMBED_HELP, stdout);
            return 0;
        }
        // The || chain stops at the first option that matches, and continue keeps the value from
        // being counted as positional.
        if (TakeValue(argc, argv, i, "--palette", request.palette) || TakeValue(argc, argv, i, "--title", request.title) ||
            TakeValue(argc, argv, i, "--author", request.author) || TakeValue(argc, argv, i, "--facing", request.facing) ||
            TakeValue(argc, argv, i, "--par", request.par))
            continue;
        // Any other word starting with '-' is refused, including a lone "-" and an option left
        // without its value.
        if (argv[i][0] == '-' || count == 2) {
            std::fprintf(stderr, "quorvel-tool embed: unexpected argument '%s'\n\n%s", argv[i], EMBED_HELP);
            return 2;
        }
        positional[count++] = argv[i];
    }
    if (count < 2) {
        std::fprintf(stderr, "quorvel-tool embed: PICTURE and OUT.png are needed\n\n%s", EMBED_HELP);
        return 2;
    }
    request.picture = positional[0];
    request.out = positional[1];
    // Each field becomes one line of the chunk text, so a line break inside it would start a line
    // of its own.
    for (const char* text : {request.title, request.author}) {
        if (text && std::strpbrk(text, "\r\n")) {
            std::fprintf(stderr, "quorvel-tool embed: a title or author is one line\n");
            return 2;
        }
    }
    return -1;
}

// The chunk's text: the named lines, then one line per palette entry. A
// letter beyond ASCII (a palette written in another code page) is open floor
// whatever it is, and is written as "f" so the text stays UTF-8.
static std::string MetaText(const EmbedRequest& request, const LabyrinthMeta& kept, const Palette& palette,
                            unsigned rows)
{
    // The named lines come first and the palette lines last, each line ending in "\n".
    std::string text;
    // An argument wins even when empty: --title "" drops the Title line although the picture's
    // chunk had one.
    const char* title = request.title ? request.title : kept.title;
    const char* author = request.author ? request.author : kept.author;
    // Indexed by kept.facing. Position 0 is a blank and positions 1 to 4 give N, E, S, W.
    static const char FACING_LETTERS[] = " NESW";
    if (title[0] != '\0') text += std::string("Title: ") + title + "\n";
    if (author[0] != '\0') text += std::string("Author: ") + author + "\n";
    // A facing or par from the command line is copied unchecked; RunEmbed parses the whole text
    // back and refuses what the game would not accept.
    if (request.facing)
        text += std::string("Facing: ") + request.facing + "\n";
    else if (kept.facing != FACING_AS_ALWAYS)
        text += std::string("Facing: ") + FACING_LETTERS[kept.facing] + "\n";
    if (request.par)
        text += std::string("Par: ") + request.par + "\n";
    else if (kept.parSeconds != NO_PAR_GIVEN)
        text += "Par: " + std::to_string(kept.parSeconds) + "\n";
    // Only the first `rows` entries are written, each as its letter followed directly by red,
    // green and blue. For example, '#' with 10, 20, 30 gives "#10 20 30".
    for (unsigned row = 0; row < rows; ++row) {
        const PaletteEntry& e = palette.entries[row];
        // Printable ASCII and the space stay as they are. Control bytes and bytes from 0x7F up
        // become 'f', which also covers a negative value when char is signed.
        const char letter = e.letter > ' ' && e.letter < 0x7F ? e.letter : e.letter == ' ' ? ' ' : 'f';
        // snprintf cuts a line off at the buffer's size rather than writing past it.
        char line[32];
        std::snprintf(line, sizeof line, "%c%u %u %u\n", letter, unsigned(e.red), unsigned(e.green), unsigned(e.blue));
        text += line;
    }
    return text;
}

// PICTURE as PNG bytes the game reads: a PNG as it is, a BMP converted.
static bool PictureAsPng(const char* path, const std::vector<unsigned char>& bytes, std::vector<unsigned char>& png)
{
    // Even a PNG is decoded first, so a picture the game cannot decode is refused before anything
    // is written.
    ImageData image = {};
    const ImageRefusal refusal = DecodeImage(image, bytes.data(), bytes.size());
    if (refusal != ImageRefusal::NONE) {
        std::fprintf(stderr, "quorvel-tool embed: %s: %s\n", path, RefusalText(refusal));
        return false;
    }
    // A PNG is kept byte for byte; only the decoded copy is freed.
    if (IsPng(bytes)) {
        FreeImage(image);
        png = bytes;
        return true;
    }
    // ImageData rows run bottom row first, padded; the writer takes them packed, top first.
    const size_t rowBytes = size_t(image.width) * image.components;
    const size_t stride = ImageRowStride(image.width, image.components);
    std::vector<unsigned char> packed(rowBytes * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(&packed[size_t(y) * rowBytes], image.pixels + size_t(image.height - 1 - y) * stride, rowBytes);
    // An empty result from EncodePng is taken as failure.
    png = EncodePng(RawImage{image.width, image.height, image.components, packed.data()});
    FreeImage(image);
    return !png.empty();
}

// The chunks of `png` up to IEND with the new text chunk after IHDR; any
// chunk of the keyword already there goes.
static std::vector<unsigned char> WithTextChunk(const std::vector<unsigned char>& png, const std::string& text)
{
    std::vector<unsigned char> body(META_KEYWORD, META_KEYWORD + std::strlen(META_KEYWORD));
    const unsigned char fields[5] = {0, 0, 0, 0, 0};   // keyword's NUL, not compressed, method, no language, no translation
    body.insert(body.end(), fields, fields + 5);
    body.insert(body.end(), text.begin(), text.end());
    // The output starts with the eight signature bytes, and chunks are then copied one by one.
    std::vector<unsigned char> out(png.begin(), png.begin() + 8);
    const size_t keyword = std::strlen(META_KEYWORD);
    // Each chunk needs at least 12 bytes: a 4-byte length, a 4-byte type and a 4-byte CRC around
    // its data.
    for (size_t at = 8; png.size() - at >= 12;) {
        const unsigned char* chunk = &png[at];
        // The length field is big-endian.
        const size_t length = size_t(chunk[0]) << 24 | size_t(chunk[1]) << 16 | size_t(chunk[2]) << 8 | chunk[3];
        // Written as a subtraction so it cannot overflow. A chunk claiming more bytes than remain
        // ends the copy, and the rest of the file is dropped.
        if (length > png.size() - at - 12) break;
        // `length > keyword` makes sure the NUL after the keyword lies inside the chunk before it
        // is read.
        const bool ours = std::memcmp(chunk + 4, "iTXt", 4) == 0 && length > keyword &&
                          std::memcmp(chunk + 8, META_KEYWORD, keyword) == 0 && chunk[8 + keyword] == 0;
        // Kept chunks are copied whole with their CRC, so their bytes do not change.
        if (!ours) out.insert(out.end(), chunk, chunk + 12 + length);
        // The new chunk goes right after IHDR, ahead of any chunk that follows it.
        if (std::memcmp(chunk + 4, "IHDR", 4) == 0) PutChunk(out, "iTXt", body);
        // Anything after IEND is not copied.
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    return out;
}

int RunEmbed(int argc, char** argv)
{
    EmbedRequest request;
    // -1 means carry on; 0 (help) or 2 (bad arguments) is returned as it stands.
    const int early = ParseEmbed(argc, argv, request);
    if (early >= 0) return early;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(request.picture, bytes)) {
        std::fprintf(stderr, "quorvel-tool embed: cannot read %s\n", request.picture);
        return 1;
    }
    LabyrinthMeta kept;
    Palette palette;
    // An existing chunk that the game refuses is only warned about. Embedding goes on, and the new
    // chunk replaces it.
    ReadLabyrinthMeta(bytes.data(), bytes.size(), kept, palette);
    if (kept.ignored.problem != MetaProblem::NONE)
        std::fprintf(stderr, "quorvel-tool embed: %s's Quorvel chunk is replaced: %s\n", request.picture,
                     MetaRefusalText(kept.ignored));
    // Zero means the picture carries no palette of its own.
    unsigned rows = kept.paletteRows;
    // The file the game would pick is named here, but it is read only when the picture carries no
    // palette.
    const std::string paletteFile = request.palette ? request.palette : GamesPalette(request.picture);
    // Example: a picture whose chunk has 5 rows, with no --palette given, keeps those 5 rows
    // without reading any file. A palette file that fails to read, or yields 0 rows, gives exit 1.
    if ((request.palette || rows == 0) && (!ReadPaletteFile(palette, paletteFile.c_str(), rows) || rows == 0)) {
        std::fprintf(stderr, "quorvel-tool embed: palette file \"%s\" is missing or lists no colour\n",
                     paletteFile.c_str());
        return 1;
    }
    // What is written is read back as the game will read it: a value it would
    // not believe is the author's to mend.
    const std::string text = MetaText(request, kept, palette, rows);
    LabyrinthMeta written;
    // Exit 2 here, because the refused values come from the arguments or the kept chunk, not from
    // unreadable input.
    const MetaRefusal wrong = ParseMetaText(text.data(), text.size(), written, palette);
    if (wrong.problem != MetaProblem::NONE) {
        std::fprintf(stderr, "quorvel-tool embed: %s\n", MetaRefusalText(wrong));
        return 2;
    }
    std::vector<unsigned char> png;
    if (!PictureAsPng(request.picture, bytes, png)) return 1;
    const std::vector<unsigned char> out = WithTextChunk(png, text);
    // Reading the finished bytes back makes sure the game will find the chunk in them.
    const PngText back = FindPngText(out.data(), out.size(), META_KEYWORD);
    if (back.problem != PngTextProblem::NONE) {
        std::fprintf(stderr, "quorvel-tool embed: %s\n", PngTextProblemText(back.problem));
        return 2;
    }
    // OUT is written only after every check has passed, so a refused run leaves it untouched.
    if (!WriteFileBytes(request.out, out)) {
        std::fprintf(stderr, "quorvel-tool embed: cannot write %s\n", request.out);
        return 1;
    }
    std::printf("wrote %s: %u palette %s\n", request.out, rows, rows == 1 ? "entry" : "entries");
    return 0;
}

// ---------------------------------------------------------------------------
// extract and info

int RunExtract(int argc, char** argv)
{
    // --help counts only as the sole argument.
    if (argc == 2 && IsHelp(argv[1])) {
        std::fputs(EXTRACT_HELP, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(EXTRACT_HELP, stderr);
        return 2;
    }
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(argv[1], bytes)) {
        std::fprintf(stderr, "quorvel-tool extract: cannot read %s\n", argv[1]);
        return 1;
    }
    const PngText found = FindPngText(bytes.data(), bytes.size(), META_KEYWORD);
    // Only a missing chunk ends the run before printing. Any other chunk problem becomes a CHUNK
    // refusal, and whatever text was found is still printed.
    if (found.problem == PngTextProblem::ABSENT) {
        std::fprintf(stderr, "quorvel-tool extract: %s has no Quorvel chunk\n", argv[1]);
        return 1;
    }
    LabyrinthMeta meta;
    Palette unused;
    // The parsed meta and palette are thrown away; only the verdict is used.
    const MetaRefusal refusal = found.problem != PngTextProblem::NONE
                                    ? MetaRefusal{MetaProblem::CHUNK, found.problem, found.inflate}
                                    : ParseMetaText(found.text.data(), found.text.size(), meta, unused);
    // The lines as they stand, even those the game would not believe: they are the author's to mend.
    std::fwrite(found.text.data(), 1, found.text.size(), stdout);
    // A newline is added so the output always ends with a line break.
    if (!found.text.empty() && found.text.back() != '\n') std::fputc('\n', stdout);
    if (refusal.problem == MetaProblem::NONE) return 0;
    std::fprintf(stderr, "quorvel-tool extract: the game ignores %s's Quorvel chunk: %s\n", argv[1],
                 MetaRefusalText(refusal));
    return 1;
}

// The default case covers FACING_AS_ALWAYS and any other value.
static const char* FacingName(Facing facing)
{
    switch (facing) {
    case FACING_NORTH: return "N";
    case FACING_EAST: return "E";
    case FACING_SOUTH: return "S";
    case FACING_WEST: return "W";
    default: return "as always";
    }
}

void PrintPictureMeta(const char* path)
{
    std::vector<unsigned char> bytes;
    // Unreadable files, non-PNG files and PNGs without the chunk print nothing at all.
    if (!ReadWholeFile(path, bytes) || !IsPng(bytes)) return;
    LabyrinthMeta meta;
    Palette unused;
    ReadLabyrinthMeta(bytes.data(), bytes.size(), meta, unused);
    // A refusal is reported before `present` is looked at, so a rejected chunk shows its reason
    // instead of its values.
    if (meta.ignored.problem != MetaProblem::NONE) {
        std::printf("Quorvel chunk: ignored: %s\n", MetaRefusalText(meta.ignored));
    } else if (meta.present) {
        std::printf("Quorvel chunk: %u palette %s, title \"%s\", author \"%s\", facing %s, par ", meta.paletteRows,
                    meta.paletteRows == 1 ? "entry" : "entries", meta.title, meta.author, FacingName(meta.facing));
        // NO_PAR_GIVEN leaves the par to the game's own reckoning.
        if (meta.parSeconds == NO_PAR_GIVEN)
            std::printf("as worked out\n");
        else
            std::printf("%u s\n", unsigned(meta.parSeconds));
    }
}
