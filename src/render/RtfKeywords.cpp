/*
 * Maps RTF control words, written without their backslash and number, to a keyword kind and a
 * fixed value. The value tells apart words that share a kind, such as the four alignments, or
 * carries the character a word stands for. One table is built at the first call and shared,
 * unchanged, by every later one. For cell sides, vertical alignment and border styles the values
 * come from the enums the document builder uses, so a reader can store them after a cast.
 */
#include "RtfKeywords.h"

namespace RtfKeywords {

namespace {

using VAlign = RtfCellDefinition::VAlign;
using PictureKind = RtfPicture::Kind;

} // namespace

const QHash<QByteArray, Keyword> &table()
{
    static const QHash<QByteArray, Keyword> table = [] {
        QHash<QByteArray, Keyword> t;
        // insert replaces an earlier entry of the same name, so a word listed twice keeps its last
        // meaning. The value stays 0 for kinds that need none.
        auto add = [&t](const char *name, Kw kw, int value = 0) { t.insert(QByteArray(name), {kw, value}); };
        add("fonttbl", Kw::FontTable);
        add("colortbl", Kw::ColorTable);
        add("pict", Kw::Picture);
        // The same picture is often written a second time under nonshppict, which is in the
        // skipped list below; reading both would give it twice.
        add("shppict", Kw::ShapePicture);
        // Destinations whose text is not part of the document.
        for (const char *name :
             {"info", "stylesheet", "listtable", "listoverridetable", "revtbl", "rsidtbl", "fldinst", "header",
              "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
              "atnid", "atnauthor", "atndate", "atnicn", "atnref", "atntime", "atrfstart", "atrfend", "objdata",
              "objclass", "objname", "nonshppict", "nonesttables", "pgdsctbl", "filetbl", "template", "xe", "tc",
              "txe", "comment", "pntxta", "pntxtb", "docvar", "userprops", "xmlnstbl", "themedata",
              "colorschememapping", "latentstyles", "datastore", "generator", "bkmkstart", "bkmkend", "ftnsep",
              "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "shpinst", "falt", "panose"})
            add(name, Kw::Skip);

        add("ansicpg", Kw::AnsiCodePage);
        add("deff", Kw::DefaultFont);
        add("f", Kw::Font);
        add("fcharset", Kw::Charset);
        add("cpg", Kw::CodePage);
        add("red", Kw::Red);
        add("green", Kw::Green);
        add("blue", Kw::Blue);

        add("plain", Kw::Plain);
        add("af", Kw::AssociatedFont);
        add("loch", Kw::LowChars);
        add("hich", Kw::HighChars);
        add("dbch", Kw::DoubleByteChars);
        add("rtlch", Kw::RightToLeftChars);
        add("ltrch", Kw::LeftToRightChars);
        add("fs", Kw::FontSize);
        add("b", Kw::Bold);
        add("i", Kw::Italic);
        // Every underline style here becomes the same kind with value 0, so a wavy or double line
        // cannot be told from a plain one afterwards.
        for (const char *name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                                 "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                                 "ulwave"})
            add(name, Kw::Underline);
        add("ulnone", Kw::UnderlineNone);
        add("strike", Kw::Strike);
        add("striked", Kw::Strike);
        add("v", Kw::Hidden);
        add("cf", Kw::ForeColor);
        add("cb", Kw::BackColor);
        add("highlight", Kw::BackColor);
        // Two kinds because the units differ: 4 quarter points are 1 point, or 20 twips.
        add("expndtw", Kw::SpacingTwips);
        add("expnd", Kw::SpacingQuarterPoints);

        add("u", Kw::Unicode);
        add("uc", Kw::UnicodeSkip);
        add("bin", Kw::Binary);
        // For Kw::Char the value is the Unicode code point the word stands for.
        add("tab", Kw::Char, '\t');
        add("line", Kw::Char, 0x2028); // a line break inside the paragraph
        add("emdash", Kw::Char, 0x2014);
        add("endash", Kw::Char, 0x2013);
        add("emspace", Kw::Char, 0x2003);
        add("enspace", Kw::Char, 0x2002);
        add("qmspace", Kw::Char, 0x2005);
        add("bullet", Kw::Char, 0x2022);
        add("lquote", Kw::Char, 0x2018);
        add("rquote", Kw::Char, 0x2019);
        add("ldblquote", Kw::Char, 0x201C);
        add("rdblquote", Kw::Char, 0x201D);
        add("zwj", Kw::Char, 0x200D);
        add("zwnj", Kw::Char, 0x200C);
        add("par", Kw::Par);
        // A page break comes out as a paragraph end, with nothing left to mark the page.
        add("page", Kw::Par);
        add("nestcell", Kw::Par); // nested tables are read as paragraphs of the outer cell

        add("pard", Kw::Pard);
        add("ql", Kw::Align, int(Align::Left));
        add("qc", Kw::Align, int(Align::Center));
        add("qr", Kw::Align, int(Align::Right));
        add("qj", Kw::Align, int(Align::Justify));
        add("sl", Kw::LineSpacing);
        // Decides how the number of \sl is meant: with \slmult1, 360 is 1.5 lines of 240 each,
        // without it a height of 360 twips.
        add("slmult", Kw::LineMultiple);
        add("sb", Kw::SpaceBefore);
        add("sa", Kw::SpaceAfter);
        add("li", Kw::LeftIndent);
        add("ri", Kw::RightIndent);
        add("fi", Kw::FirstIndent);
        add("intbl", Kw::InTable);

        add("trowd", Kw::RowDefaults);
        add("trgaph", Kw::RowGap);
        add("trleft", Kw::RowLeft);
        add("cellx", Kw::CellRight);
        // RtfCellDefinition has flags only for the cells that continue a merge. The first cell
        // needs none, as placement takes the cell to the left or above for it.
        add("clmgf", Kw::MergeFirst);
        add("clmrg", Kw::MergeNext);
        add("clvmgf", Kw::VMergeFirst);
        add("clvmrg", Kw::VMergeNext);
        add("clvertalt", Kw::CellVAlign, int(VAlign::Top));
        add("clvertalc", Kw::CellVAlign, int(VAlign::Center));
        add("clvertalb", Kw::CellVAlign, int(VAlign::Bottom));
        // The value is the index into RtfCellDefinition::borders: 0 top, 1 left, 2 bottom, 3
        // right. Side is an unscoped enum and converts to int by itself, unlike VAlign above.
        add("clbrdrt", Kw::CellBorder, RtfCellDefinition::Top);
        add("clbrdrl", Kw::CellBorder, RtfCellDefinition::Left);
        add("clbrdrb", Kw::CellBorder, RtfCellDefinition::Bottom);
        add("clbrdrr", Kw::CellBorder, RtfCellDefinition::Right);
        // Row and paragraph borders: their \brdr* words must not land on a cell.
        for (const char *name : {"trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv", "brdrt", "brdrl",
                                 "brdrb", "brdrr", "brdrbox", "brdrbar", "chbrdr"})
            add(name, Kw::OtherBorder);
        add("brdrs", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Solid);
        // Thick, shadowed, hairline and triple borders lose their look and become solid like
        // \brdrs.
        add("brdrth", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Solid);
        add("brdrsh", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Solid);
        add("brdrhair", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Solid);
        add("brdrtriple", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Solid);
        add("brdrdb", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Double);
        add("brdrdot", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Dotted);
        add("brdrdash", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Dashed);
        add("brdrdashsm", Kw::BorderStyle, QTextFrameFormat::BorderStyle_Dashed);
        add("brdrdashd", Kw::BorderStyle, QTextFrameFormat::BorderStyle_DotDash);
        add("brdrdashdd", Kw::BorderStyle, QTextFrameFormat::BorderStyle_DotDotDash);
        // Both spellings give the style that cellFormat skips, so the side gets no border.
        add("brdrnone", Kw::BorderStyle, QTextFrameFormat::BorderStyle_None);
        add("brdrnil", Kw::BorderStyle, QTextFrameFormat::BorderStyle_None);
        add("brdrw", Kw::BorderWidth);
        add("brdrcf", Kw::BorderColor);
        add("cell", Kw::Cell);
        add("row", Kw::Row);

        add("pngblip", Kw::PictureKind, int(PictureKind::Png));
        add("jpegblip", Kw::PictureKind, int(PictureKind::Jpeg));
        add("dibitmap", Kw::PictureKind, int(PictureKind::Dib));
        // Device-dependent bitmap data has no header of its own, so its layout has to come from
        // the wbm words at the end.
        add("wbitmap", Kw::PictureKind, int(PictureKind::Ddb));
        add("wmetafile", Kw::PictureKind, int(PictureKind::Metafile));
        add("emfblip", Kw::PictureKind, int(PictureKind::Metafile));
        add("pmmetafile", Kw::PictureKind, int(PictureKind::Metafile));
        add("macpict", Kw::PictureKind, int(PictureKind::Metafile));
        // Source size, wanted size and scale are separate words that together decide the drawn
        // size, so each has its own kind.
        add("picw", Kw::PicWidth);
        add("pich", Kw::PicHeight);
        add("picwgoal", Kw::PicGoalWidth);
        add("pichgoal", Kw::PicGoalHeight);
        add("picscalex", Kw::PicScaleX);
        add("picscaley", Kw::PicScaleY);
        add("wbmbitspixel", Kw::BitsPerPixel);
        add("wbmwidthbytes", Kw::WidthBytes);
        return t;
    }();
    return table;
}

} // namespace RtfKeywords
