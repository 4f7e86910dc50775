// Calls into the SWF writer, the output stream and the progress dialog are made inside a guard
// that turns what they throw into a host error code; nothing thrown ever reaches the host.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "plugin/export_command.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {

// A thrown host code, a standard exception (shown by the host) and a SwfException (shown with
// the catch site's number, after the name of the layer that `layer` gives when it gives one)
// become codes; anything else is a generic failure.
template <class F, class Layer>
QXErr GuardedForLayer(int32_t site, const SuiteTable* suites, Layer&& layer, F&& step) {
  try {
    step();
    return kErrNone;
  } catch (const SwfException& error) {
    const std::string name = layer();
    return ReportSwfException(site, suites ? suites->utility : nullptr, error, name.c_str());
  } catch (QXErr code) {
    return code ? code : kErrGeneric;
  } catch (const std::exception& error) {
    return Q_TranslateAndReportException(error);
  } catch (...) {
    return kErrGeneric;
  }
}

template <class F>
QXErr Guarded(int32_t site, const SuiteTable* suites, F&& step) {
  return GuardedForLayer(site, suites, [] { return std::string(); }, std::forward<F>(step));
}

// For clean-up after a failure that the user has been told of: what the failed step left half
// made may fail the clean-up too, which is no news, so nothing more is said.
template <class F>
QXErr GuardedQuietly(F&& step) {
  try {
    step();
    return kErrNone;
  } catch (const SwfException& error) {
    return error.code == kSwfErrorOutOfMemory ? kErrOutOfMemory : kErrGeneric;
  } catch (QXErr code) {
    return code ? code : kErrGeneric;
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
