// LIRC's library, loaded the first time Tavrel needs it (a LIRC file read, a remote checked
// for its compact form, a driver looked up) and kept loaded from then on. A program that only
// converts other formats never loads it, nor the C++ runtime library it brings, so it starts
// in a fraction of the time. Only lirc/ includes LIRC's headers: the LIRC format and the
// devices reach LIRC through this folder.
#pragma once

#include <lirc/ciniparser.h>
#include <lirc/config_file.h>
#include <lirc/dictionary.h>
#include <lirc/driver.h>
#include <lirc/drv_admin.h>
#include <lirc/ir_remote.h>
#include <lirc/lirc_config.h>
#include <lirc/lirc_log.h>
#include <lirc/lirc_options.h>
#include <lirc/transmit.h>

#include <string>

namespace tavrel {

// The functions and globals of LIRC that Tavrel uses, by their LIRC names. A global is reached
// through a pointer to it.
struct LircLibrary {
    // Remote files and what LIRC sends for a code.
    decltype(&::read_config) read_config = nullptr;
    decltype(&::free_config) free_config = nullptr;
    decltype(&::send_buffer_init) send_buffer_init = nullptr;
    decltype(&::send_buffer_put) send_buffer_put = nullptr;
    decltype(&::send_buffer_data) send_buffer_data = nullptr;
    decltype(&::send_buffer_length) send_buffer_length = nullptr;
    decltype(&::repeat_remote) repeat_remote = nullptr;
    decltype(&::repeat_code) repeat_code = nullptr;
    // Its log.
    decltype(&::lirc_log_set_file) lirc_log_set_file = nullptr;
    decltype(&::lirc_log_open) lirc_log_open = nullptr;
    decltype(&::loglevel) loglevel = nullptr;
    // Drivers, their options and the options file.
    decltype(&::for_each_driver) for_each_driver = nullptr;
    decltype(&::hw_choose_driver) hw_choose_driver = nullptr;
    decltype(&::drv_handle_options) drv_handle_options = nullptr;
    decltype(&::send_ir_ncode) send_ir_ncode = nullptr;
    decltype(&::curr_driver) curr_driver = nullptr;
    decltype(&::lirc_options) lirc_options = nullptr;
    decltype(&::options_set_opt) options_set_opt = nullptr;
    decltype(&::dictionary_new) dictionary_new = nullptr;
    decltype(&::ciniparser_load) ciniparser_load = nullptr;
    decltype(&::ciniparser_getstring) ciniparser_getstring = nullptr;
    decltype(&::ciniparser_freedict) ciniparser_freedict = nullptr;
};

// LIRC's library, loaded on the first call; nullptr when it cannot be loaded, with the reason
// in `why` (when given) on every call.
const LircLibrary* lircLibrary(std::string* why = nullptr);

// LIRC's library where a caller has already had it from lircLibrary(): a devices session, say,
// which loads it before it is held. Ends the program when it was never loaded, a fault of the
// caller.
const LircLibrary& loadedLirc();

// LIRC reports parse errors through its log, to standard error unless told otherwise; Tavrel
// reports in its own words instead. The first call, once LIRC's library is loaded, points
// the log at /dev/null; a later call does nothing, so a devices session that moves the log
// afterwards keeps it where it put it.
void quietLircLog();

} // namespace tavrel
