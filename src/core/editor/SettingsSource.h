#pragma once

#include "SettingsReader.h"
#include "protocol/ConfigLink.h"

namespace vorlane {

// Where the write reads the user's settings from: the editor's controls in the window,
// a file or options on the command line, a table in a test.
class SettingsSource
{
public:
    virtual ~SettingsSource() = default;

    // What the settings controls hold now, as plain values.
    virtual FormValues values() const = 0;
    // Broadcast, or the direct link to the typed address exactly as typed.
    virtual RequestRoute route() const = 0;
};

} // namespace vorlane
