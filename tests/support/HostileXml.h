#pragma once

#include <QByteArray>
#include <QList>

#include <cctype>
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
