// Calls into the SWF writer, the output stream and the progress dialog are made inside a guard
// that turns what they throw into a host error code; nothing thrown ever reaches the host.
#pragma once

#include <exception>
#include <new>

#include "plugin/export_command.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {

// A thrown host code, a standard exception (shown by the host) and a SwfException (shown with
// the catch site's number) become codes; anything else is a generic failure.
template <class F>
QXErr Guarded(int32_t site, const SuiteTable* suites, F&& step) {
  try {
    step();
    return kErrNone;
  } catch (const SwfException& error) {
    return ReportSwfException(site, suites ? suites->utility : nullptr, error);
  } catch (QXErr code) {
    return code ? code : kErrGeneric;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  } catch (...) {
    return kErrGeneric;
  }
}

// The same for steps that cannot throw a SwfException: host codes (the MP3 encoder throws the
// same type) and standard exceptions.
template <class F>
QXErr GuardedHost(F&& step) {
  try {
    step();
    return kErrNone;
  } catch (QXErr code) {
    return code ? code : kErrGeneric;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  } catch (...) {
    return kErrGeneric;
  }
}

}  // namespace pelagon
