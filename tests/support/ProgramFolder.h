#pragma once

#include "CardModelWriter.h"
#include "uCardModelInfo.h"
#include "uColorFilter.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace TestSupport {

// The tag names of an element's children, in order: how a settings file lays
// out an entry.
inline QStringList childNames(const QDomElement &element)
{
    QStringList names;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names.append(c.tagName());
    return names;
}

// A temporary program folder (with config/ and Project/) whose settings store
// is the process-wide one while the object lives, and so is its card-model
// table once one is installed. The shared colour filter, which signs set
// while they are read, is put back afterwards. For the suites that link the
// core library and the card-model writer.
class ScopedProgramFolder
{
public:
    ScopedProgramFolder()
        : m_savedFilter(GetColorFilter()),
          m_made(m_folder.isValid() && QDir(m_folder.path()).mkpath(QStringLiteral("config"))
                 && QDir(m_folder.path()).mkpath(QStringLiteral("Project"))),
          m_store(m_folder.path())
    {
        TSystemConfigHandler::SetInstance(&m_store);
    }
    ~ScopedProgramFolder()
    {
        if (m_cardModels)
            TCardModelInfoHandler::SetInstance(nullptr);
        TSystemConfigHandler::SetInstance(nullptr);
        GetColorFilter() = m_savedFilter;
    }
    ScopedProgramFolder(const ScopedProgramFolder &) = delete;
    ScopedProgramFolder &operator=(const ScopedProgramFolder &) = delete;

    // Whether the folder and its config/ and Project/ folders were made.
    bool isValid() const { return m_made; }
    QString path() const { return m_folder.path(); }
    QString projectFolder() const { return m_store.GetProjectFolder(); }
    TSystemConfigHandler &store() { return m_store; }

    // Reads the card-model table of `configFolder` and installs it.
    const TCardModelInfoHandler &installCardModels(const QString &configFolder)
    {
        m_cardModels = std::make_unique<TCardModelInfoHandler>(configFolder);
        TCardModelInfoHandler::SetInstance(m_cardModels.get());
        return *m_cardModels;
    }

    // Writes `models` as the folder's card-model table, scrambled with `key`,
    // and installs it; false when the file could not be written.
    bool writeCardModels(const QList<CardModelEntry> &models, std::uint8_t key)
    {
        QFile file(m_store.GetConfigFolder() + QStringLiteral("CardModels.dll"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(CardModelWriter::table(models, key));
        file.close();
        installCardModels(m_store.GetConfigFolder());
        return true;
    }

private:
    TColorFilter m_savedFilter;
    QTemporaryDir m_folder;
    bool m_made;
    TSystemConfigHandler m_store;
    std::unique_ptr<TCardModelInfoHandler> m_cardModels;
};

} // namespace TestSupport
