#include "lirc/LircLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace tavrel {

namespace {

constexpr const char* kSoname = "liblirc.so.0";

// The symbol `name` as `T`; false when LIRC's library lacks it. Functions come from the
// library itself. Globals are looked up as the library itself reaches them, in the process's
// global scope, so a program that also links the library directly shares one copy of each.
template <typename T>
bool bind(void* scope, const char* name, T& field, std::string& missing)
{
    void* found = ::dlsym(scope, name);
    if (found == nullptr) {
        missing = name;
        return false;
    }
    field = reinterpret_cast<T>(found);
    return true;
}

struct Loaded {
    LircLibrary library;
    std::string error; // empty when loaded
};

Loaded load()
{
    Loaded loaded;
    // Global, as LIRC's driver plugins (loaded by the library itself later) expect its
    // symbols to be: they resolve its log and current driver to the library's own.
    void* handle = ::dlopen(kSoname, RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        loaded.error = std::string("LIRC's library (") + kSoname + ") could not be loaded" +
                       (why != nullptr ? std::string(": ") + why : std::string()) +
                       "; install Debian's package liblirc0";
        return loaded;
    }
    LircLibrary& l = loaded.library;
    std::string missing;
    void* const own = handle;
    void* const global = RTLD_DEFAULT;
    const bool all = bind(own, "read_config", l.read_config, missing) &&
                     bind(own, "free_config", l.free_config, missing) &&
                     bind(own, "send_buffer_init", l.send_buffer_init, missing) &&
                     bind(own, "send_buffer_put", l.send_buffer_put, missing) &&
                     bind(own, "send_buffer_data", l.send_buffer_data, missing) &&
                     bind(own, "send_buffer_length", l.send_buffer_length, missing) &&
                     bind(global, "repeat_remote", l.repeat_remote, missing) &&
                     bind(global, "repeat_code", l.repeat_code, missing) &&
                     bind(own, "lirc_log_set_file", l.lirc_log_set_file, missing) &&
                     bind(own, "lirc_log_open", l.lirc_log_open, missing) &&
                     bind(global, "loglevel", l.loglevel, missing) &&
                     bind(own, "for_each_driver", l.for_each_driver, missing) &&
                     bind(own, "hw_choose_driver", l.hw_choose_driver, missing) &&
                     bind(own, "drv_handle_options", l.drv_handle_options, missing) &&
                     bind(own, "send_ir_ncode", l.send_ir_ncode, missing) &&
                     bind(global, "curr_driver", l.curr_driver, missing) &&
                     bind(global, "lirc_options", l.lirc_options, missing) &&
                     bind(own, "options_set_opt", l.options_set_opt, missing) &&
                     bind(own, "dictionary_new", l.dictionary_new, missing) &&
                     bind(own, "ciniparser_load", l.ciniparser_load, missing) &&
                     bind(own, "ciniparser_getstring", l.ciniparser_getstring, missing) &&
                     bind(own, "ciniparser_freedict", l.ciniparser_freedict, missing);
    if (!all)
        loaded.error = std::string("LIRC's library (") + kSoname + ") lacks " + missing +
                       ": it is not the version Tavrel was built for";
    return loaded;
}

} // namespace

const LircLibrary* lircLibrary(std::string* why)
{
    static const Loaded loaded = load();
    if (why != nullptr)
        *why = loaded.error;
    return loaded.error.empty() ? &loaded.library : nullptr;
}

const LircLibrary& loadedLirc()
{
    std::string why;
    const LircLibrary* library = lircLibrary(&why);
    if (library == nullptr) {
        std::fprintf(stderr, "tavrel: LIRC's library used before it was loaded: %s\n", why.c_str());
        std::abort();
    }
    return *library;
}

void quietLircLog()
{
    static const bool quiet = [] {
        const LircLibrary& lirc = loadedLirc();
        *lirc.loglevel = LIRC_ERROR;
        lirc.lirc_log_set_file("/dev/null");
        lirc.lirc_log_open("tavrel", 0, LIRC_ERROR);
        return true;
    }();
    (void)quiet;
}

} // namespace tavrel
