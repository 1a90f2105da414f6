// The commands of pictaro-probe. Each takes the arguments after its name,
// prints its result on standard output and returns the exit status.
#pragma once

#include <span>
#include <string_view>

namespace pictaro::probe {

using Args = std::span<const std::string_view>;

int ProbeProject(Args args);
int ProbeUrl(Args args);
int ProbeResolve(Args args);
int ProbeLinks(Args args);

}  // namespace pictaro::probe
