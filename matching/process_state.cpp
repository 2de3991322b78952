/*
 * Hands every caller the same instance, built on the first call.
 */
#include "matching/process_state.h"

namespace matching {

ProcessState& process_state() {
  static ProcessState state;
  return state;
}

}  // namespace matching
