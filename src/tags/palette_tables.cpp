/*
 * Holds the fixed contents of the palettes as constant tables, together with the arithmetic that
 * places and sizes their windows. Each table row gives a tab its caption, its tooltip and a string
 * that is either a tag template or a command starting with "!". One master table, indexed by
 * palette number, ties each list to its window names and help topic. The geometry functions work
 * purely on their arguments, in twips, and leave the conversion to pixels to the caller.
 */
#include "tags/palette_tables.h"

#include <cmath>

namespace kalvane {

namespace {

// A backtick in a template is a line feed and "|" is the cursor position. The Unlist template
// therefore gives six lines: <Ul>, four <Li> lines and </Ul>, with the cursor after the first <Li>
// and the text that follows starting on a new line.
constexpr PaletteTab kStructure[] = {
    {"DocStruct", "!NewDoc", "Basic HTML Structure"},
    {"<HTML>", "<HTML>|</HTML>", "Outermost HTML Tag"},
    {"<Head>", "<Head>|</Head>", "HTML Head Element"},
    {"<Title>", "<Title>|</Title>", "Title Element"},
    {"<Body>", "<Body>|</Body>", "Body Element"},
    {"Unlist", "<Ul>`<Li>|`<Li>`<Li>`<Li>`</Ul>`", "Unordered List"},
    {"OrList", "<Ol>`<Li>|`<Li>`<Li>`<Li>`</Ol>`", "Ordered List"},
    {"<Li>", "<Li>", "List Item"},
};

// For the rule the cursor mark sits inside the tag, after the 80, so the width can be changed as
// soon as the tag is inserted.
constexpr PaletteTab kStyles[] = {
    {"<Br>", "<Br>", "Line Break"},
    {"<P>", "<P>", "Paragraph Break"},
    {"Center", "<Center>|</Center>", "Center on Page"},
    {"Bold", "<B>|</B>", "Bold Text"},
    {"Italic", "<I>|</I>", "Italic Text"},
    {"Underline", "<U>|</U>", "Underline Text"},
    {"Strike", "<S>|</S>", "Strikethrough Text"},
    {"<tt>", "<tt>|</tt>", "Teletype Font"},
    {"<Hr>", "<Hr Width=80|% Align=Center>", "Horizontal Rule"},
    {"Comment", "<!--Comment|-->", "Insert a Comment"},
};

// Templates and "!" commands are mixed freely here. BareImg has no "|", so its template names no
// cursor position.
constexpr PaletteTab kLinks[] = {
    {"NewLnk", "!NewLink", "Create Hyperlink from .URL File"},
    {"BareLnk", "<A href=\"\" Alt=\"\">|</A>", "Create Empty HyperLink"},
    {"EditLnk", "!EditLink", "Change the URL in an existing link"},
    {"NewImg", "!NewImage", "Create Image Link from File"},
    {"BareImg", "<IMG src=\"\" alt=\"\">", "Create Empty Image Link"},
    {"EditImg", "!EditImage", "Change Existing Image Link"},
    {"NewColor", "!NewColor", "Create a Font Color tag"},
    {"EditColor", "!SelColor", "Change a Color"},
    {"DocLnk", "<A href=\"#linkname\" alt=\"\">|</A>", "Create link to bookmark"},
    {"DocRef", "<A name=\"linkname\">|</A>", "Create Bookmark reference"},
};

// A "!" string has to match the name under which a command is known to the engine, so changing one
// here means changing it there too.
constexpr PaletteTab kTables[] = {
    {"Table", "!NewTable", "Make a Table"},
    {"Tab->Tbl", "!Tab_Table", "Make HTML Table from Tabbed List"},
    {"Tbl->Tab", "!Table_Tab", "Create a Tabbed List from an HTML Table"},
    {"Text->HT", "!Text_HTML", "Make HTML Text from Formatted Text"},
    {"Outln->HT", "!Outline_HTML", "Make HTML Text from Outline"},
    {"NewRow", "!NewRow", "Make a New Row in a Table"},
    {"<Tr>", "<Tr>|</Tr>", "Row Tags"},
    {"<Td>", "<Td>|</Td>", "Data Tags"},
    {"<Td cntr>", "<Td align=center>|</Td>", "Center Aligned"},
};

// The sizes with a sign are relative steps, while the Font entry starts from an absolute size,
// color and face.
constexpr PaletteTab kFonts[] = {
    {"Font", "<Font Size=3 Color=#000000 Face=\"Times New Roman\">|</Font>",
     "Font Description Tag"},
    {"<H1>", "<H1>|</H1>", "Largest Text Size"},
    {"<H2>", "<H2>|</H2>", "Second Text Size"},
    {"<H3>", "<H3>|</H3>", "Etc."},
    {"<H4>", "<H4>|</H4>", ""},
    {"<H5>", "<H5>|</H5>", ""},
    {"<H6>", "<H6>|</H6>", ""},
    {"Font+1", "<Font Size=+1>|</Font>", "Increase Font Size 1 step"},
    {"Font+2", "<Font Size=+2>|</Font>", "Increase Font Size 2 steps"},
    {"Font-1", "<Font Size=-1>|</Font>", "Decrease Font Size 1 step"},
    {"Font-2", "<Font Size=-2>|</Font>", "Decrease Font Size 2 steps"},
};

// NewForm puts the cursor on a line of its own: two line feeds before the mark and two after it
// leave blank space inside the form.
constexpr PaletteTab kForms[] = {
    {"NewForm", "<Form action=\"http://yourCGIscript\" method=\"post\">``|``</Form>",
     "Create New Form"},
    {"Input", "!InputField", "Design an Input Field"},
    {"TextArea", "<Textarea Name=\"\" Value=\"\" Rows=\"3\" Cols=\"40\">|</Textarea>",
     "Create a Text Entry Area"},
    {"Marquee", "<Marquee Width=80% scrolldelay=0 behavior=alternate>|</Marquee>",
     "Cerate a Moving Marquee"},
    {"Sound", "!NewSound", "Add Background Sound"},
    {"Import Text/Tables", "!DragDrop", "Import RTF-formatted Text and Tables"},
};

// Many entries end in a backtick, so the next insertion starts on a fresh line. The quotes are
// escaped for C++ only; the inserted text has plain ones.
constexpr PaletteTab kFrames[] = {
    {"Fset C", "<Frameset cols=\"20%,*\">|``</Frameset>`", "Frameset Columns"},
    {"Fset R", "<Frameset rows=\"20%,*\">|``</Frameset>`", "Frameset Rows"},
    {"Frame", "<Frame src=\"|\" name=\"\">`", "Frame Entry"},
    {"Target", "<A href=\"\" Target=\"\">|</A>`", "Sets Target Window"},
    {"Nofram", "<Noframes>``|``</Noframes>`", "No Frames Tag Block"},
    {"Script",
     "<Script LANGUAGE=\"JavaScript\">`<!-- Hide this from older browsers``|``// end hide "
     "-->`</Script>`",
     "JavaScript Tags"},
    {"Write", "document.writeln(\"|\");`", "document.writeln function"},
    {"Alert", "alert(\"|\");`", "Alert function"},
    {"Prompt", "var response = prompt(\"|\",\"y/n\");`", "Get User input"},
    {"Func", "function |() {``}`", "JavaScript Function"},
    {"If/Else", "if (|) {``}`else {``}`", "Decision Block"},
};

// The row position is the palette number. kResizablePalette (6), kCustomPalette (7), kTagsMenu and
// the order of tabs on the bottom strip all rely on it, so rows cannot be reordered alone. The
// spans refer to the static arrays above and stay valid for the whole run. The Custom row has an
// empty span because its tabs come from the user's records.
constexpr PaletteInfo kPalettes[kPaletteCount] = {
    {"TbxStructure", "Structure/Lists", "Structure/Lists", "HTML Document Structure Elements", 117,
     kStructure},
    {"TbxStyles", "Styles", "Styles", "Text Style Elements", 118, kStyles},
    {"TbxLinks", "Links/Graphics/Colors", "Links/Graphics/Colors", "Linking and Graphic Tools", 119,
     kLinks},
    {"TbxTables", "Tables/Conversions", "Tables/Conversions", "Organizing elements for your page",
     120, kTables},
    {"TbxFonts", "Fonts", "Fonts", "Set Font Properties and Sizes", 121, kFonts},
    {"TbxForms", "Forms/Misc", "Forms/Misc", "Create Interactive Forms etc.", 122, kForms},
    {"TbxFrames", "Frames/JavaScript", "Frames/Java", "Frames & JavaScript", 0, kFrames},
    {"TbxUser", "Custom", "Custom", "User-defined Tab Commands", 123, {}},
};

}  // namespace

// The index is not checked, so the caller has to keep n in range. The reference is to static data
// and may be kept.
const PaletteInfo& palette_info(int n) {
    return kPalettes[n];
}

// A higher relpos puts the window further up, so palettes loaded side by side do not cover each
// other's title position. With a frame at (1000, 500), height 9000 and relpos 2, the result is
// (1200, 7400), as 500 + 9000 - 1500 - 600 = 7400.
QPoint palette_place(const QRect& frame, int relpos) {
    return {frame.x() + kPaletteLeft,
            frame.y() + frame.height() - kPaletteBottom - relpos * kPaletteStep};
}

// Both arguments must be in twips. On a screen 15360 wide the limit is 12288: tabs of 13000 are
// cut to 12288 and the strip becomes 12388, while tabs of 5000 give 5100.
PaletteSize palette_size(int tabs_width, int screen_width) {
    const float limit = static_cast<float>(screen_width) * 4.0f / 5.0f;
    const int w =
        static_cast<float>(tabs_width) < limit ? tabs_width : static_cast<int>(std::lround(limit));
    // The two width cases meet without a jump: tabs of 2199 give the minimum of 2300, and tabs of
    // 2200 give 2200 + 100 = 2300. Below that point the window is wider than its strip.
    return {w + kStripExtra, kStripHeight,
            w < kPaletteWideFrom ? kPaletteMinWidth : w + kStripExtra, kStripHeight};
}

// Adds the width and height to the origin and compares inclusively, so for a rectangle at 0 with
// width 100 both x = 0 and x = 100 are inside.
bool testxy(double x, double y, const QRectF& f) {
    return f.left() <= x && x <= f.left() + f.width() && f.top() <= y && y <= f.top() + f.height();
}

}  // namespace kalvane
