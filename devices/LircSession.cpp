#include "devices/LircSession.h"

#include "lirc/LircLibrary.h"

#include <dlfcn.h>

namespace tavrel::devices {

namespace {

std::timed_mutex& lircMutex()
{
    static std::timed_mutex mutex;
    return mutex;
}

// LIRC loads each plugin, with the libraries it needs, while it looks drivers up, and unloads
// it again. The audio driver needs JACK's client library, which loses what it allocated when
// it is unloaded; kept loaded from the first lookup on (where it is installed), it is loaded
// once and loses nothing.
void keepLeakyLibrariesLoaded()
{
    static const bool kept = [] {
        (void)::dlopen("libjack.so.0", RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)kept;
}

} // namespace

LircSession::LircSession(std::chrono::milliseconds patience)
    : failure_()
    , lirc_(lircLibrary(&failure_))
    , lock_(lircMutex(), std::defer_lock)
{
    if (lirc_ == nullptr)
        return;
    if (!lock_.try_lock_for(patience)) {
        failure_ = kSessionBusy;
        return;
    }
    keepLeakyLibrariesLoaded();
}

void LircSession::usePluginFolder(const std::string& folder)
{
    // The option LIRC's tools set from their options file; Tavrel sets it alone, without
    // loading that file (which would also choose a driver and change the environment).
    const LircLibrary& lirc = *lirc_;
    if (*lirc.lirc_options == nullptr)
        *lirc.lirc_options = lirc.dictionary_new(0);
    lirc.options_set_opt("lircd:plugindir", folder.c_str());
}

} // namespace tavrel::devices
