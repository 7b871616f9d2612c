#pragma once

#include <QString>

// A marker that outlives a crash: written with the project's name before a
// project is loaded and removed once the loading has ended, one way or the
// other. A marker found at start means the program ended while it loaded that
// project; the start does not load it again by itself (a file that ends the
// program would end every start). The marker stays until a later loading
// ends, so every start skips the project until it was opened by hand.
class ProjectLoadMarker
{
public:
    // The marker lives in the settings folder.
    explicit ProjectLoadMarker(const QString &configFolder);

    // The project whose loading the program did not live through; empty when none.
    QString Interrupted() const;
    // Writes the marker naming `projectFileName`; false when it cannot be
    // written (the loading then goes on unguarded).
    bool Set(const QString &projectFileName);
    void Clear();

private:
    QString m_fileName;
};
