/*
 * Copies a named "txt" resource of the plug-in's module into a holder's string and stream.
 */
#include "plugin/text_resource.h"

#include <vector>

#include "plugin/plugin_module.h"
#include "platform/mox/resources.h"
#include "platform/mox/utility.h"

namespace pelagon {

void LoadTextResource(const char* name, TextResource* holder) {
  std::vector<unsigned char> bytes;
  moxui::utility::OS_ResourceManager manager(GetModuleHandleOfPlugin());
  manager.GetBinary(moxcore::utility::AsciiToUTF16(name), moxcore::utility::AsciiToUTF16("txt"), bytes);
  // Ends the text for the assign below, and keeps data() valid to read when nothing was loaded.
  bytes.push_back(0);
  holder->text_.assign(reinterpret_cast<const char*>(bytes.data()));
  holder->stream_.str(holder->text_);
}

}  // namespace pelagon
