#pragma once

#include <QString>
#include <QList>
#include <QStringList>

class TLedFactory;
class TRegionInfo;

// What stands in the way of a display's content reaching its card, found
// before a send or a USB export builds anything. The window asks its
// question and shows the refusal; a command line prints the same texts.
struct DisplayFindings
{
    // Text, picture-and-text and flash-text regions that show nothing: once
    // marked Empty (MarkEmptyRegions) they are left out of the card files.
    // "program/region".
    QStringList EmptyRegions;
    // The same regions, for the marking.
    QList<const TRegionInfo *> EmptyRegionObjects;
    // Regions with something to show, of every kind.
    int FilledRegions = 0;
    // One sentence per region whose content cannot be read or laid out (a
    // text too tall for any layout), naming it and why: the card would get
    // nothing of it.
    QStringList UnusableRegions;
    // One sentence per item file that is not there, naming region and file.
    QStringList MissingFiles;
    // The program whose regions overlap on a card model that forbids it;
    // empty when none does.
    QString Overlap;
    // Regions of a kind the sign's card model does not take.
    QStringList RegionsNotTaken;
    // Why the sign is too large for its card model; empty when it is not.
    QString SizeProblem;
    // Programs whose dynamic background the card model cannot show: they go
    // without it (a note, not a refusal).
    QStringList LeftOutBackgrounds;

    // Why nothing may be sent or exported; empty when it may.
    QString Refusal() const;
    // The content may go, but leaves empty regions out: ask first.
    bool AsksAboutEmptyRegions() const { return Refusal().isEmpty() && !EmptyRegions.isEmpty(); }
};

namespace DisplayChecks {

// A rich-text item (its RTF file name) shows nothing: its ".rvf" companion is
// read when it exists and can be read, else the RTF file; an item that cannot
// be read at all counts as empty. A document beyond RichTextBudget raises
// RichTextBudget::Exceeded: it is not empty, and no card can be given it.
bool IsRichTextItemEmpty(const QString &rtfFileName);

// Text regions by their text, flash-text regions by theirs (the card's
// decoder refuses an effect of no characters); picture-and-text regions are
// filled by any item that is not rich text, or by a rich-text item that shows
// something. Regions of every other kind always have content.
bool IsRegionEmpty(const TRegionInfo &region);

// Checks every program and region of `display` against its content and its
// sign's card model; it changes nothing, so a caller that only wants to know
// may ask. What a region's content raises is a finding (UnusableRegions), not
// an error.
DisplayFindings Check(const TLedFactory &display);
// Marks each region of `display` Empty as `findings` (of that display) found
// it, before its card files are built. Every mark is set again: one left by
// an earlier check would keep a region with content off the card.
void MarkEmptyRegions(TLedFactory &display, const DisplayFindings &findings);

// The question asked when AsksAboutEmptyRegions, naming the empty regions.
QString EmptyRegionsQuestion(const QStringList &regions);
// The note that `programs` go without their dynamic background; empty for none.
QString BackgroundsLeftOutText(const QStringList &programs);

} // namespace DisplayChecks
