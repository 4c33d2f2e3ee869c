#include "devices/LircSession.h"

#include <lirc/dictionary.h>
#include <lirc/lirc_options.h>

namespace tavrel::devices {

namespace {

std::timed_mutex& lircMutex()
{
    static std::timed_mutex mutex;
    return mutex;
}

} // namespace

LircSession::LircSession(std::chrono::milliseconds patience)
    : lock_(lircMutex(), patience)
{
}

void LircSession::usePluginFolder(const std::string& folder)
{
    // The option LIRC's tools set from their options file; Tavrel sets it alone, without
    // loading that file (which would also choose a driver and change the environment).
    if (lirc_options == nullptr)
        lirc_options = dictionary_new(0);
    options_set_opt("lircd:plugindir", folder.c_str());
}

} // namespace tavrel::devices
