// What the composer's operations do with what they catch: a broker error is shown to the user
// and gives 1, a host error code thrown by a step is returned as it is, a failed allocation
// gives 4. Any other exception is shown the host's way; none leaves the composer.
#pragma once

#include <new>

#include "engines/core/miv_error.h"
#include "platform/tessary/mod_q.h"

namespace composer {

template <typename Body>
QXErr ComposerCall(Body&& body) noexcept {
  try {
    return body();
  } catch (const MIV_T_NMT::CMIVError& error) {
    Qp_ReportErrString(0, 4, error.what());
    return 1;
  } catch (QXErr code) {
    return code;
  } catch (const std::bad_alloc&) {
    return QX_ERR_OUT_OF_MEMORY;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  } catch (...) {
    return QX_ERR_GENERIC;
  }
}

}  // namespace composer
