/*
 * Inspects a display before its card files are built and gathers what it finds instead of stopping
 * at the first problem. Check sorts the regions into empty, filled or unusable, lists missing
 * files, then compares the display with its card model. Refusal later picks one reason from those
 * findings by precedence. Marking the empty regions is a separate step, since Check works on a
 * const display, and it relies on the region pointers stored in the findings, so the regions must
 * still exist then.
 */
#include "DisplayChecks.h"

#include "MessageText.h"
#include "QvError.h"
#include "RichTextBudget.h"
#include "RtfReader.h"
#include "RvfFile.h"
#include "SafeFile.h"
#include "uCardModelInfo.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uTextRegionInfo.h"

#include <QTextDocument>

namespace {

// Returns false for a file that cannot be read, which the caller takes as an empty item. The
// budget error has its own handler, placed first, so that an oversized document is not mistaken
// for an unreadable one; it travels on to Check, which lists the region as unusable.
bool readRtfFile(const QString &fileName, QTextDocument &document)
{
    try {
        RtfReader::read(SafeFile::read(fileName, RtfReader::MaxFileSize), document);
    } catch (const RichTextBudget::Exceeded &) {
        throw; // readable, and too large for any card build
    } catch (const QvError &) {
        return false;
    }
    return true;
}

// Stops at the first item that shows something, so later files are not opened. A region without
// items is empty, and an item that is not rich text fills the region without its file being looked
// at.
bool isPictureRegionEmpty(const TPictureRegionInfo &region)
{
    for (const TRtfRegion *item : region.Items) {
        if (item->GetKind() != TRtfRegion::RichText || !DisplayChecks::IsRichTextItemEmpty(item->GetFullFileName()))
            return false;
    }
    return true;
}

// Other kinds of region add nothing here, as the item files belong to picture regions.
void findMissingFiles(const TRegionInfo &region, QStringList &missing)
{
    const auto *picture = dynamic_cast<const TPictureRegionInfo *>(&region);
    if (!picture)
        return;
    for (const TRtfRegion *item : picture->Items) {
        if (item->IsFileMissing())
            missing.append(MessageText("Comm.MissingItemFile", "区域“%s”的文件“%s”不存在。",
                                       {region.GetName(), item->GetFullFileName()}));
    }
}

// Timers and temperatures are not switched by the card-model table.
bool takesKind(const TCardModelInfo &model, RegionType kind)
{
    switch (kind) {
    case rtText: return model.AllowText();
    case rtPicture: return model.AllowPicture();
    case rtClock: return model.AllowClock();
    case rtWatch: return model.AllowWatch();
    case rtFlashText: return model.AllowFlashText();
    case rtTiming:
    case rtTempreture: return true;
    }
    // Reached by a kind the switch does not list, which is thus refused; a new region kind needs a
    // case above before a card can take it.
    return false;
}

QString sizeProblem(const TMonitorInfo &sign, const TCardModelInfo &model)
{
    // Widened before multiplying: 50000 × 50000 is 2,500,000,000, beyond a signed 32-bit integer.
    // The point count is a limit of its own, so a sign within both maximum sides can still be too
    // large.
    const std::int64_t pixels = std::int64_t(sign.Width) * sign.Height;
    if (sign.Width <= model.MaxWidth() && sign.Height <= model.MaxHeight() && pixels <= model.MaxPixels())
        return {};
    return MessageText("Comm.SignTooLargeForCard",
                       "屏幕尺寸%d × %d超出控制卡%s的范围（最大宽度%d点，最大高度%d点，最多%d点）！无法进行操作！",
                       {sign.Width, sign.Height, sign.ControlCardInfo().Model(), model.MaxWidth(), model.MaxHeight(),
                        model.MaxPixels()});
}

// Overlap is tested before the model lookup, so it is reported even when the table does not know
// the model. The remaining checks need the model's limits.
void checkAgainstCardModel(const TLedFactory &display, DisplayFindings &findings)
{
    QString overlap;
    if (!display.CheckRegionOverlap(overlap))
        findings.Overlap = overlap;
    const TCardModelInfo model = display.MonitorInfo().GetCardModelInfo();
    // A sign whose model the table does not know has no limits to hold it to.
    if (!model.isUsable())
        return;
    findings.SizeProblem = sizeProblem(display.MonitorInfo(), model);
    for (const TProgramInfo *program : display.Programs()) {
        if (program->GetDynamicBackgroundEnabled() && !model.AllowDynamicBackground())
            findings.LeftOutBackgrounds.append(program->GetName());
        for (const TRegionInfo *region : program->Regions()) {
            if (!takesKind(model, region->Kind))
                findings.RegionsNotTaken.append(region->GetName());
        }
    }
}

} // namespace

// Returns the first reason that applies, so the order of the tests decides which message the user
// sees. SizeProblem comes last and is itself empty when the size fits, which makes an empty result
// mean that nothing stands in the way.
QString DisplayFindings::Refusal() const
{
    // A missing file is named first: a region whose only document is gone
    // would otherwise count as merely empty.
    if (!MissingFiles.isEmpty()) {
        return MessageText("Comm.MissingContentFiles", "节目内容所用的文件不存在！无法进行操作！")
            + QLatin1Char('\n') + MissingFiles.join(QLatin1Char('\n'));
    }
    // Before the count of filled regions, which leaves these out.
    if (!UnusableRegions.isEmpty()) {
        return MessageText("Comm.UnusableRegionContent", "有区域的内容无法读取或排版！无法进行操作！")
            + QLatin1Char('\n') + UnusableRegions.join(QLatin1Char('\n'));
    }
    // Unusable regions have already been reported, so with none filled the empty list tells the
    // two cases apart: no entries means there are no regions at all, otherwise all of them are
    // empty.
    if (FilledRegions == 0) {
        return EmptyRegions.isEmpty() ? MessageText("Comm.HaveNoRegions", "当前节目无区域！无法进行操作！")
                                      : MessageText("Comm.AllRegionsIsNull", "当前节目所有区域都为空！无法进行操作！");
    }
    if (!Overlap.isEmpty())
        return Overlap;
    if (!RegionsNotTaken.isEmpty()) {
        // The separator closes one quotation and opens the next inside the message's own quotes: A
        // and B come out as “A”, “B”.
        return MessageText("Comm.RegionKindNotTaken", "该屏幕的控制卡不支持区域“%s”的类型！无法进行操作！",
                           {RegionsNotTaken.join(QStringLiteral("”, “"))});
    }
    return SizeProblem;
}

namespace DisplayChecks {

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
    if (const auto *flashText = dynamic_cast<const TFlashTextRegionInfo *>(&region))
        return flashText->Text().isEmpty();
    // A kind without a branch above counts as filled; a new kind that can be blank needs its own
    // test here.
    return false;
}

DisplayFindings Check(const TLedFactory &display)
{
    DisplayFindings findings;
    for (const TProgramInfo *program : display.Programs()) {
        for (const TRegionInfo *region : program->Regions()) {
            const QString path = program->GetName() + QLatin1Char('/') + region->GetName();
            // The try block covers a single region, so one that raises is recorded and the loop
            // goes on with the next.
            try {
                if (IsRegionEmpty(*region)) {
                    findings.EmptyRegions.append(path);
                    findings.EmptyRegionObjects.append(region);
                } else {
                    ++findings.FilledRegions;
                }
            } catch (...) {
                // It holds content, only none a card can take: not empty.
                findings.UnusableRegions.append(
                    MessageText("Comm.UnusableRegion", "区域“%s”：%s", {path, DescribeCurrentException()}));
            }
            // Outside the try block, so files are looked for even when the region was empty or
            // unusable. A region whose sole document is gone therefore appears both as empty and
            // under MissingFiles.
            findMissingFiles(*region, findings.MissingFiles);
        }
    }
    checkAgainstCardModel(display, findings);
    return findings;
}

// Compares regions by address, not by name, so two regions with the same path are still told
// apart.
void MarkEmptyRegions(TLedFactory &display, const DisplayFindings &findings)
{
    for (TProgramInfo *program : display.Programs()) {
        for (TRegionInfo *region : program->Regions())
            region->Empty = findings.EmptyRegionObjects.contains(region);
    }
}

QString EmptyRegionsQuestion(const QStringList &regions)
{
    return MessageText("Comm.ConfEmptyRegionsNamed", "检测到没有内容的区域（%s），它们不会包含在控制卡数据中。继续操作吗？",
                       {regions.join(QStringLiteral(", "))});
}

QString BackgroundsLeftOutText(const QStringList &programs)
{
    if (programs.isEmpty())
        return {};
    return MessageText("Comm.DynamicBackgroundLeftOut",
                       "该屏幕的控制卡不支持动态背景，节目“%s”的动态背景没有包含在控制卡数据中。",
                       {programs.join(QStringLiteral("”, “"))});
}

} // namespace DisplayChecks
