// Where the host's Drafton module gets the recording of an artwork file from: the importer of
// the artwork format registers itself here when the host starts.
#pragma once

#include <string>

#include "platform/broker/miv_types.h"
#include "platform/tessary/qx_types.h"

namespace tessary::host {

// Reads the artwork file at path into a new display-list port (one reference for the caller).
using ArtworkImporter = QXErr (*)(const std::string& path, MIVContainerHandle* port);

// Replaces the importer; null leaves every artwork unreadable (QX_ERR_NOT_FOUND).
void SetArtworkImporter(ArtworkImporter importer);

}  // namespace tessary::host
