// What judging the start tags of an XML part costs beside Qt's reader taking
// it, and what the reader still costs for elements at the attribute bound:
// the bound keeps that within a small multiple of a part of ordinary
// elements of the same size.
#include "XmlBounds.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype PartSize = 8 * 1024 * 1024;

// A sheet's rows and cells, as a workbook writes them.
QByteArray ordinarySheet()
{
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"s\" xmlns:r=\"r\"><sheetData>";
    for (int row = 1; sheet.size() < PartSize; ++row) {
        sheet += "<row r=\"" + QByteArray::number(row) + "\" spans=\"1:4\">";
        for (const char *column : {"A", "B", "C", "D"})
            sheet += QByteArray("<c r=\"") + column + QByteArray::number(row) + "\" t=\"s\"><v>7</v></c>";
        sheet += "</row>";
    }
    return sheet + "</sheetData></worksheet>";
}

// Elements of as many attributes as the bound lets through.
QByteArray elementsAtTheBound()
{
    QByteArray element = "<e";
    for (int i = 0; i < XmlBounds::MaxAttributes; ++i)
        element += " a" + QByteArray::number(i, 36) + "='u'";
    element += "/>";
    QByteArray part = "<r>";
    while (part.size() < PartSize)
        part += element;
    return part + "</r>";
}

void readWhole(const QByteArray &part)
{
    QXmlStreamReader reader(part);
    qint64 attributes = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            attributes += reader.attributes().size();
    }
    benchmark::DoNotOptimize(attributes);
}

void BM_JudgeStartTagsOfASheet(benchmark::State &state)
{
    const QByteArray sheet = ordinarySheet();
    for (auto _ : state)
        XmlBounds::checkStartTags(sheet);
    state.SetBytesProcessed(state.iterations() * sheet.size());
}
BENCHMARK(BM_JudgeStartTagsOfASheet)->Unit(benchmark::kMillisecond);

void BM_ReadASheet(benchmark::State &state)
{
    const QByteArray sheet = ordinarySheet();
    for (auto _ : state)
        readWhole(sheet);
    state.SetBytesProcessed(state.iterations() * sheet.size());
}
BENCHMARK(BM_ReadASheet)->Unit(benchmark::kMillisecond);

void BM_ReadElementsAtTheAttributeBound(benchmark::State &state)
{
    const QByteArray part = elementsAtTheBound();
    for (auto _ : state)
        readWhole(part);
    state.SetBytesProcessed(state.iterations() * part.size());
}
BENCHMARK(BM_ReadElementsAtTheAttributeBound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
