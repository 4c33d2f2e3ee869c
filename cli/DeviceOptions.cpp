#include "cli/DeviceOptions.h"

namespace tavrel::cli {

DeviceRequest deviceRequest(const Invocation& run)
{
    DeviceRequest request;
    request.driver = run.option(kDriverOption.longName).value_or("");
    request.device = run.option(kDeviceOption.longName).value_or("");
    request.plugins = run.option(kPluginsOption.longName).value_or("");
    if (const auto& options = run.option(kDriverOptionsOption.longName)) {
        std::size_t start = 0;
        while (start <= options->size()) {
            const std::size_t end = std::min(options->find('|', start), options->size());
            if (end > start)
                request.options.push_back(options->substr(start, end - start));
            start = end + 1;
        }
    }
    return request;
}

int deviceFailed(const Invocation& run, const DeviceError& error)
{
    return run.fail(error.subject, error.reason);
}

} // namespace tavrel::cli
