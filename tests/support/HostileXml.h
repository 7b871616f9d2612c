#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

#include <cctype>
#include <functional>
#include <string>

// Small documents whose document type declaration would make a reader expand
// far more than the file holds, or read what the file does not hold. Every
// reader of our XML files (settings, language files, workbook parts) refuses
// them all, whatever else the document holds.
namespace HostileXml {

struct Case
{
    const char *name;
    QByteArray declaration;
    // Where the document uses the declaration, in place of "&use;".
    QByteArray use;
};

// A declaration of `count` attributes of the element "r".
inline QByteArray attributeList(int count)
{
    QByteArray list = "<!ATTLIST r";
    for (int i = 0; i < count; ++i)
        list += " a" + QByteArray::number(i, 36) + " CDATA #IMPLIED";
    return list + '>';
}

inline QList<Case> documentTypes()
{
    // A 4,000-character entity used 1,000 times: 4 MB of text from a 10 KB
    // file of a handful of nodes. The same file with 300,000 uses took 89 s
    // and 4.7 GB when it was expanded.
    const QByteArray wide = "<!ENTITY e \"" + QByteArray(4000, 'x') + "\">";
    // Each entity ten of the one before: 10^6 copies of "ha".
    QByteArray nested = "<!ENTITY l0 \"ha\">";
    for (int level = 1; level <= 6; ++level)
        nested += "<!ENTITY l" + QByteArray::number(level) + " \""
                  + QByteArray("&l" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    return {
        {"one wide entity used a thousand times", wide, QByteArray("&e;").repeated(1000)},
        {"entities nested six deep", nested, "&l6;"},
        {"an entity naming another file", "<!ENTITY e SYSTEM \"/etc/hostname\">", "&e;"},
        {"a parameter entity", "<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;", "&e;"},
        // The reader compares each declared attribute with those before it
        // while it reads the declaration: 20,000 took 6 s before it was seen.
        {"an attribute list of twenty thousand attributes", attributeList(20'000), ""},
        {"a declaration without entities", "", ""},
    };
}

// `document` with the case's declaration before its root element (after the
// XML declaration, when it has one) and every "&use;" replaced by the use.
inline QByteArray apply(const Case &c, QByteArray document)
{
    const qsizetype prolog = document.startsWith("<?xml") ? document.indexOf("?>") + 2 : 0;
    const qsizetype rootStart = document.indexOf('<', prolog);
    qsizetype nameEnd = rootStart + 1;
    while (nameEnd < document.size() && !QByteArrayView(" >/\n").contains(document.at(nameEnd)))
        ++nameEnd;
    const QByteArray root = document.mid(rootStart + 1, nameEnd - rootStart - 1);
    document.replace("&use;", c.use);
    return document.insert(prolog, "<!DOCTYPE " + root + " [" + c.declaration + "]>");
}

// Start tags that Qt's reader takes time for that grows with the square of
// what they hold, before it hands them out: 50,000 attributes of one element
// took 18 s, a million more than 150 s.
struct Flood
{
    const char *name;
    // Put into the root's start tag after its name.
    QByteArray attributes;
    // Put into the start tag of an element wrapped around the root's content.
    QByteArray inner;
    // The whole document from its UTF-8 text without an XML declaration.
    std::function<QByteArray(const QByteArray &)> encode;
    // What the refusal says of the bound.
    const char *bound;
};

// `count` attributes " a0='u'", " a1='u'", …, with "=" written as `equals`.
inline QByteArray attributes(int count, const QByteArray &prefix = "a", const QByteArray &equals = "=")
{
    QByteArray text;
    text.reserve(qsizetype(count) * 12);
    for (int i = 0; i < count; ++i)
        text += ' ' + prefix + QByteArray::number(i, 36) + equals + "'u'";
    return text;
}

inline QByteArray declared(const char *encoding)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
}

inline QByteArray asUtf8(const QByteArray &document)
{
    return declared("UTF-8") + '\n' + document;
}

// The markup's bytes are no longer the ASCII a look at the bytes finds.
inline QByteArray inEncoding(const char *encoding, const QByteArray &document)
{
    QStringEncoder encoder(encoding);
    return declared(encoding) + QByteArray(encoder(QString::fromUtf8(document)));
}

inline QList<Flood> floods()
{
    return {
        {"fifty thousand attributes", attributes(50'000), {}, asUtf8, "每个元素最多128个属性"},
        {"a million attributes", attributes(1'000'000), {}, asUtf8, "每个元素最多128个属性"},
        {"namespaces declared in two elements", attributes(100, "xmlns:a"), attributes(100, "xmlns:b"), asUtf8,
         "同时有效的最多128个"},
        {"a start tag of a megabyte", " a='" + QByteArray(1 << 20, 'x') + "'", {}, asUtf8, "最多256 KB"},
        {"attributes in UTF-16",
         attributes(50'000),
         {},
         [](const QByteArray &document) {
             QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
             return QByteArray(encoder(QString::fromUtf8(declared("UTF-16") + document)));
         },
         "每个元素最多128个属性"},
        {"attributes in an encoding the declaration names", attributes(50'000), {},
         [](const QByteArray &document) { return inEncoding("IBM037", document); }, "每个元素最多128个属性"},
        // Short enough for its bytes to pass as one start tag.
        {"attributes whose equals signs are encoded", attributes(5'000, "a", "+AD0-"), {},
         [](const QByteArray &document) { return declared("UTF-7") + document; }, "每个元素最多128个属性"},
    };
}

// `document` (UTF-8, with or without an XML declaration) with the flood in
// its root element.
inline QByteArray apply(const Flood &flood, QByteArray document)
{
    if (document.startsWith("<?xml"))
        document.remove(0, document.indexOf("?>") + 2);
    const qsizetype rootStart = document.indexOf('<');
    qsizetype nameEnd = rootStart + 1;
    while (nameEnd < document.size() && !QByteArrayView(" >/\n").contains(document.at(nameEnd)))
        ++nameEnd;
    const QByteArray root = document.mid(rootStart + 1, nameEnd - rootStart - 1);
    document.insert(nameEnd, flood.attributes);
    if (!flood.inner.isEmpty()) {
        document.insert(document.indexOf('>', nameEnd + flood.attributes.size()) + 1, "<n" + flood.inner + '>');
        document.insert(document.lastIndexOf("</" + root + '>'), "</n>");
    }
    return flood.encode(document);
}

// What a reader of our files refuses: a document type declaration or a
// flood in a sound document, which may use "&use;" where a declared entity
// would go.
struct Document
{
    std::string name;
    std::function<QByteArray(const QByteArray &)> make;
    // What the refusal says.
    QString refusal;
};

inline QList<Document> documents()
{
    QList<Document> all;
    for (const Case &c : documentTypes())
        all.append({c.name, [c](const QByteArray &sound) { return apply(c, sound); }, QStringLiteral("文档类型声明")});
    for (const Flood &flood : floods()) {
        all.append({flood.name,
                    [flood](QByteArray sound) { return apply(flood, sound.replace("&use;", "x")); },
                    QString::fromUtf8(flood.bound)});
    }
    return all;
}

// The case's name as a parameterised test's name.
struct CaseName
{
    template <typename Info>
    std::string operator()(const Info &info) const
    {
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

} // namespace HostileXml
