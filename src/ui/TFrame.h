#pragma once

#include <QFrame>

// The base of every frame: a reusable panel of controls with its own language
// section. A window's translation hands a frame (any subclass, at any depth)
// to TLanguageTranslator::TranslateComponents, so its controls are looked up
// in the section named after the frame's own class, whichever window holds it.
// Each subclass declares Q_OBJECT: its class name is its section.
class TFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TFrame(QWidget *parent = nullptr);
};
