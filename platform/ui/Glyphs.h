// The pictures of the tool bar buttons, drawn here so that no image files are needed. The
// disabled look comes from the icon itself.
#pragma once

#include <QIcon>

enum class TGlyph {
    None,
    New,
    Edit,
    Delete,
    Find,
    Filter,
    Print,
    Exit,
    Save,
    Ok,
    Cancel,
    Release,
    Undo,
    Add
};

QIcon MakeGlyph(TGlyph glyph);
