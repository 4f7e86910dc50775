#include "plugin/text_resource.h"

#include <vector>

#include "plugin/plugin_module.h"
#include "platform/mox/resources.h"
#include "platform/mox/utility.h"

namespace pelagon {

TextResource::TextResource(const char* name) {
  std::vector<unsigned char> bytes;
  moxui::utility::OS_ResourceManager manager(GetModuleHandleOfPlugin());
  manager.GetBinary(moxcore::utility::AsciiToUTF16(name), moxcore::utility::AsciiToUTF16("txt"), bytes);
  bytes.push_back(0);
  text_.assign(reinterpret_cast<const char*>(bytes.data()));
  stream_.str(text_);
}

}  // namespace pelagon
