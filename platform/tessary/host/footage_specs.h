// File specs of footage handed to plug-ins (mod_kel_sequence.h): the own spec of each artwork
// footage item, kept until the project is closed, and the frame specs plug-ins build of a still
// sequence and give back.
#pragma once

#include <string>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_kel_sequence.h"
#include "platform/tessary/model/project.h"

struct KEL_SeqSpecOpaque {
  const tessary::model::Item* footage = nullptr;  // own specs; null in a built frame spec
  std::string name;                               // the footage's name, for the host's messages
  std::vector<std::string> files;                 // one file, or every frame's file of a sequence
  int32_t page_height = 0;                        // the footage's height: its artwork's page
  bool sequence = false;
  // Own specs of a sequence: the file that the last built frame spec named, and the change
  // indicator of the footage's record.
  bool showing = false;
  std::string shown;
  bool changed = false;
};

namespace tessary::host {

// The footage's own spec, made on first use; null when footage is null.
KEL_SeqSpecOpaque* OwnFootageSpec(const model::Item* footage);
// A live spec, own or built; null for anything else.
KEL_SeqSpecOpaque* FindSeqSpec(KEL_SeqSpecH spec);
// Frame specs built and not yet given back (they own themselves: the set deletes nothing).
LiveSet<KEL_SeqSpecOpaque>& BuiltSeqSpecs();
// The own specs go with the project's items; built specs stay until they are given back.
void ForgetFootageSpecs();

}  // namespace tessary::host
