#pragma once

#include <QByteArray>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

// Helpers of the RTF codec tests: reading a document and comparing two
// documents item by item (text, block and character formats, tables, pictures).
namespace RtfTestSupport {

std::unique_ptr<QTextDocument> read(const QByteArray &rtf);

// Read, write, read again: the document that the written RTF gives back.
std::unique_ptr<QTextDocument> roundTrip(const QTextDocument &document);

void expectSameDocument(const QTextDocument &expected, const QTextDocument &actual);

// A small picture with four different pixels, and its PNG file as hex digits.
QImage sampleImage();
QByteArray pngHex(const QImage &image);

// The image resource behind a picture's format name.
QImage imageResource(const QTextDocument &document, const QString &name);

// Every top-level table of the document, in order.
QList<QTextTable *> tables(const QTextDocument &document);

} // namespace RtfTestSupport
