/*
 * Shows the help as framed full-screen pages and turns them with PgUp and PgDn until another key
 * is pressed. The text lives in constant arrays of lines, which are reached through a table by
 * page number, counted from 1. To draw a page, its lines are joined into one text with carriage
 * returns, written from the top left corner of a cleared screen, and the frame is then laid over
 * it. The page number is local to the key loop, so each call starts at page 1.
 */
#include "commands/help.h"

#include <string>

#include "screen/keys.h"
#include "screen/writer.h"

namespace commands {

namespace {

// Headings start in column 1, paragraphs are indented by 6 blanks, bullet
// lines have 7 blanks, the square (FEh) and two blanks. Empty lines separate
// the paragraphs. Each page is as tall as its content needs, at most 22 rows.
constexpr std::string_view kPage1[] = {
    " F1 - Help",
    "      Shows this screen. PgDn gives more help on three topics:",
    "       \xFE  the function keys,",
    "       \xFE  converting files with a shell command,",
    "       \xFE  running other programs from this program.",
    "",
    " F2 - Path",
    "      Edits the current directory and the file filter in one text: the part",
    "      after the last \"/\" is the filter unless all of it names a directory.",
    "",
    " F3 - MkDir",
    "      Creates a new directory.",
    "",
    " F4 - Copy",
    "      Without tagged files, the highlighted file is copied to the name you",
    "      type, or under its own name into the directory you type.",
    "      Tagged files are copied to another directory in four steps:",
    "       \xFE  tag them with F7;",
    "       \xFE  move the wide bar to the target directory and enter it with Enter;",
    "       \xFE  press F4, then Enter;",
    "       \xFE  answer \"A\" to \"Yes/No/All\".",
};

// A hex escape takes in every hex digit that follows it, so the blank after \x10, \x11 and \xFE
// also ends the escape: "\x10 and" is fine, while "\x10and" would read the "a" as part of the
// number.
constexpr std::string_view kPage2[] = {
    " F5 - Kill",
    "      Deletes the highlighted file, or all files tagged with F7, asking for",
    "      confirmation before each deletion.",
    "",
    " F6 - Name",
    "      Renames the highlighted file to the name you type, or moves it under its",
    "      own name into the directory you type.",
    "",
    " F7 - Tag",
    "      Tags an untagged file or untags a tagged one. Tags let F4, F5 and F9",
    "      work on several files at once, also across directories. A tagged file",
    "      is marked by the characters \x10 and \x11 on either side of its name.",
    "      The tags are cleared after each operation.",
    "",
    " Shift F7 - Invert Tags",
    "      Tags all untagged files and untags all tagged files.",
    "",
    " F8 - Sheet ",
    "      The first press shows only the worksheets (.WKS, .WK1), the next only",
    "      the .MRL files, and so on in turn; F2 can set the filter back to \"*.*\"",
    "      to show all files again.",
};

// The log names are written out here, while the F9 summary takes them from convert::log_name; a
// change there has to be repeated in this text by hand.
constexpr std::string_view kPage3[] = {
    " F9 - Convrt",
    "      Converts the file under the wide bar, or all tagged files. The old file",
    "      is left as it was; a new file is made with the same name and the",
    "      opposite extension (.WKS gives .MRL, .MRL gives .WKS). Conversion",
    "      errors are listed in MRL2WKS.ERR and WKS2MRL.ERR.",
    "      Any file can be converted from the shell's command line with the line",
    "",
    "                   cellbrg filename",
    "",
    "      where filename is the Lotus or Mirel file.",
    "",
    " F10 - Exit",
    "      Ends the program and gives the terminal back as it was.",
    "",
    "      The command line, between the date and the \"Filename\" column heading,",
    "      works like the command line of your shell: any shell command or program",
    "      can be run from it with Enter. Typed there, \"cd\" alone, \"cd DIR\" and",
    "      \"cd -\" move this program itself to another directory.",
};

// This page uses all 22 rows: its lines fall on rows 1 to 22, and the closing carriage return
// leads to row 23, still above the frame's bottom on row 24. A line added here means another one
// taken out or moved to a different page.
constexpr std::string_view kPage4[] = {
    "      The MIREL environment variable tells where CELLBRG.DEF is found: it",
    "      lists directories separated by \":\" or \";\". The current directory is",
    "      searched first, and in each directory cellbrg.def after CELLBRG.DEF.",
    "      The file sets up a program to run for each file extension, shown on the",
    "      command line when the wide bar cursor is on such a file. The rules for",
    "      these \"default command lines\" follow.",
    "",
    " Format:",
    "                   Ext:(what to do with this file)",
    "",
    "       \xFE  Ext is the extension the line applies to, in any case.",
    "       \xFE  The colon must follow it, or the line is ignored.",
    "       \xFE  The rest of the line is the command run for such a file.",
    "       \xFE  \"?\" stands for the name and \"*\" for the extension of the file.",
    "",
    "      Examples:   doc:ws ?.*",
    "                  mrl:mirel ?.*",
    "                  *:b ?.*",
    "",
    "      With SAMPLE.MRL highlighted, the second puts the Mirel command for",
    "      SAMPLE.MRL on the command line. The third names the extension \"*\", the",
    "      catch-all for every type not defined in the file, except programs.",
};

constexpr std::string_view kPage5[] = {
    "      Programs: a file you may run (with execute permission) offers ./name,",
    "      quoted for the shell where needed, as its command line; a .BAT, .COM",
    "      or .EXE file without that permission offers none, as it cannot run here.",
    "",
    "      An example CELLBRG.DEF, a plain text file that can be written with the",
    "      Notepad of Mirel or any other text editor, holding two lines:",
    "",
    "                    MRL:mirel ?.*",
    "                    MAC:keymix ?.*",
    "",
    "      With SAMPLE.MRL highlighted the command line shows the Mirel command for",
    "      it, and with the macro file SAMPLE.MAC it shows keymix SAMPLE.MAC.",
    "      Commands are run as written, so their case matters here.",
    "",
    "      The SNOW environment variable (export SNOW=Y or export SNOW=N) changes",
    "      nothing here: a terminal shows no snow and is written at full speed",
    "      either way, so it need not be set.",
};

// The spans only refer to the arrays above, so pages may differ in length (18 lines on page 3, 22
// on page 4). More pages than kHelpPages do not compile, but fewer do: the places left over become
// empty spans, shown as a frame with no text.
constexpr std::span<const std::string_view> kPages[kHelpPages] = {kPage1, kPage2, kPage3, kPage4, kPage5};

// The page's text as the writer takes it: a carriage return before each line
// and after the last, so that the first line is on row 1.
std::string page_text(int page) {
    std::string text = "\r";
    for (std::string_view line : help_page(page)) {
        text += line;
        text += '\r';
    }
    return text;
}

// Draws over what is on the screen without clearing it, so it can follow the text or be repeated
// alone. It sets no attribute and relies on the pair draw_help_page has chosen.
void draw_frame(screen::Screen& s) {
    screen::set_write_pos(s, 0, 0);
    screen::write_char(s, 0xDA);
    // One corner, 78 line cells and the other corner make up the 80 columns of row 0.
    screen::write_repeated(s, 0xC4, 78);
    screen::write_char(s, 0xBF);
    for (int row = 1; row <= 23; ++row) {
        screen::set_write_pos(s, row, 0);
        screen::write_char(s, 0xB3);
        screen::set_write_pos(s, row, 79);
        screen::write_char(s, 0xB3);
    }
    screen::set_write_pos(s, 24, 0);
    screen::write_char(s, 0xC0);
    screen::write_char(s, 0xC4);
    // The key line has columns 6 to 77, 72 cells, to itself; anything longer would lose its cells
    // from column 78 on to the frame's end written next. Columns 2 to 5 are not written here and
    // stay as the cleared screen left them.
    screen::set_write_pos(s, 24, 6);
    screen::write_text(s, kHelpKeyLine);
    screen::set_write_pos(s, 24, 78);
    screen::write_char(s, 0xC4);
    screen::write_char(s, 0xD9);
    // Rows count from 0, so row 25 is just below the last one and the cursor stands clear of the
    // help text.
    screen::set_write_pos(s, 25, 0);
    screen::show_cursor(s);
}

}  // namespace

// Page 1 is kPages[0]. A number below 1 or above kHelpPages gives an empty span instead of a read
// outside the table, and page_text then returns a single carriage return.
std::span<const std::string_view> help_page(int page) {
    return (page >= 1 && page <= kHelpPages) ? kPages[page - 1] : std::span<const std::string_view>();
}

void draw_help_page(screen::Screen& s, int page) {
    // Without the clearing, a shorter page would keep the end of a longer one: going from page 4
    // with 22 lines to page 5 with 17 would leave five old rows.
    screen::clear_screen(s);
    screen::set_attr_pair(s, screen::kEntryPair);
    screen::set_write_pos(s, 0, 0);
    screen::write_text(s, page_text(page));
    // The frame has to come after the text. Each line is written from column 0, and its leading
    // blank there is what the frame's left side replaces; drawn first, the frame would lose its
    // side on those rows.
    draw_frame(s);
}

// The key that ends the help is used up here and not handed to the caller. The screen that was
// there before is not put back either, so the caller has to paint it again.
void show_help(screen::Screen& s) {
    int page = 1;
    draw_help_page(s, page);
    for (;;) {
        const int k = screen::read_key(s);
        if (k == screen::kPgDn) {
            // The number goes up before the page is drawn, so PgDn on page 1 draws page 2. On the
            // last page it stays as it is and only the frame is drawn again; there is no way round
            // to page 1.
            if (page < kHelpPages) draw_help_page(s, ++page);
            else draw_frame(s);
        } else if (k == screen::kPgUp) {
            // The same at the other end: `page` never falls below 1, which keeps it within what
            // help_page accepts.
            if (page > 1) draw_help_page(s, --page);
            else draw_frame(s);
        } else {
            return;
        }
    }
}

}  // namespace commands
