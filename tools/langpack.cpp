// Joins the language-file fragments of one language into the single XML file
// the program reads. Each window keeps its texts in a fragment of its own, so
// that windows built side by side do not edit one shared file; elements of the
// same name (a section, or "Comm" below "Messages") are merged.

#include "QvError.h"
#include "SafeFile.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QDomElement uniqueChild(const QDomElement &parent, const QString &name)
{
    QDomElement found;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name)) {
        if (!found.isNull())
            return {}; // a list of items with repeated names is never merged into
        found = e;
    }
    return found;
}

bool hasChildElements(const QDomElement &e)
{
    return !e.firstChildElement().isNull();
}

void merge(QDomDocument &doc, QDomElement target, const QDomElement &source)
{
    for (QDomElement child = source.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QDomElement existing = uniqueChild(target, child.tagName());
        if (!existing.isNull() && hasChildElements(existing) && hasChildElements(child))
            merge(doc, existing, child);
        else
            target.appendChild(doc.importNode(child, true));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qv_langpack OUTPUT.xml [FRAGMENT.xml ...]\n");
        return 2;
    }
    QDomDocument out;
    out.appendChild(out.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    QDomElement root = out.createElement("Language");
    out.appendChild(root);
    for (const QString &path : args.mid(2)) {
        QFile file(path);
        QDomDocument fragment;
        if (!file.open(QIODevice::ReadOnly) || !fragment.setContent(&file)) {
            std::fprintf(stderr, "qv_langpack: cannot read %s\n", qPrintable(path));
            return 1;
        }
        merge(out, root, fragment.documentElement());
    }
    try {
        SafeFile::write(args.at(1), out.toByteArray(2));
    } catch (const QvError &error) {
        std::fprintf(stderr, "qv_langpack: %s\n", error.what());
        return 1;
    }
    return 0;
}
