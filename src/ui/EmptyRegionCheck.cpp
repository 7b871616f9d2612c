/*
 * Decides which regions of a display have nothing to show and stores the verdict in them.
 * MarkRegions walks the programs and asks IsRegionEmpty about each region, which goes by the
 * region's class. Picture regions are followed down to their rich-text items, whose files are
 * loaded into a scratch document.
 */
#include "EmptyRegionCheck.h"

#include "QvError.h"
#include "RtfReader.h"
#include "RvfFile.h"
#include "SafeFile.h"
#include "uLedFactory.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uTextRegionInfo.h"

#include <QTextDocument>

namespace EmptyRegionCheck {

namespace {

bool readRtfFile(const QString &fileName, QTextDocument &document)
{
    try {
        RtfReader::read(SafeFile::read(fileName, RtfReader::MaxFileSize), document);
    } catch (const QvError &) {
        // A QvError from reading the file or from parsing it counts as unreadable; other
        // exceptions pass through.
        return false;
    }
    return true;
}

bool isPictureRegionEmpty(const TPictureRegionInfo &region)
{
    for (const TRtfRegion *item : region.Items) {
        // The first item with content settles it, so later files are not read; a region without
        // items is empty.
        if (item->GetKind() != TRtfRegion::RichText || !IsRichTextItemEmpty(item->GetFullFileName()))
            return false;
    }
    return true;
}

} // namespace

bool IsRichTextItemEmpty(const QString &rtfFileName)
{
    QTextDocument document;
    // A companion that cannot be read falls back to the RTF it accompanies.
    const bool read = RvfFile::readCompanionOf(rtfFileName, document) || readRtfFile(rtfFileName, document);
    return !read || document.isEmpty();
}

bool IsRegionEmpty(const TRegionInfo &region)
{
    if (const auto *text = dynamic_cast<const TTextRegionInfo *>(&region))
        return text->IsEmpty();
    if (const auto *picture = dynamic_cast<const TPictureRegionInfo *>(&region))
        return isPictureRegionEmpty(*picture);
    return false;
}

Counts MarkRegions(TLedFactory &display)
{
    Counts counts;
    for (TProgramInfo *program : display.Programs()) {
        for (TRegionInfo *region : program->Regions()) {
            const bool empty = IsRegionEmpty(*region);
            // A filled region of another kind keeps the Empty flag it had; it is only counted.
            if (empty || region->Kind == rtText || region->Kind == rtPicture)
                region->Empty = empty;
            ++(empty ? counts.empty : counts.filled);
        }
    }
    return counts;
}

} // namespace EmptyRegionCheck
