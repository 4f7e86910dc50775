// Module Q: localised string caches. A plug-in registers its table of built-in English texts;
// the host adds the texts of its language from the plug-in's "LSTR" resource when there is one.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host/resource_files.h"
#include "platform/tessary/mod_q.h"
#include "platform/win/resources.h"

namespace {

struct LStrCache {
  const Q_LStrTable* table;
  std::vector<std::string> texts;   // ready for display, by index
};

tessary::host::LiveSet<LStrCache>& Caches() {
  static tessary::host::LiveSet<LStrCache> caches;
  return caches;
}

void ReplaceAll(std::string& s, const std::string& token, const std::string& by) {
  for (size_t pos = s.find(token); pos != std::string::npos; pos = s.find(token, pos + by.size()))
    s.replace(pos, token.size(), by);
}

// Resolves what a text holds for the platform and the typography: a platform switch keeps the
// Windows part (this host stands in for the Windows one), and the quotation-mark names become
// the marks themselves.
std::string Resolve(std::string text) {
  for (const char* sw : {"{{*MSWindows*}}", "{{*QX_OS_WIN*}}"}) {
    const size_t pos = text.find(sw);
    if (pos != std::string::npos) text = text.substr(pos + std::strlen(sw));
  }
  ReplaceAll(text, "#{ldquo}", "\xE2\x80\x9C");
  ReplaceAll(text, "#{rdquo}", "\xE2\x80\x9D");
  return text;
}

// The built-in texts write a placeholder's caret doubled.
std::string SingleCarets(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] == '^') ++i;
  }
  return out;
}

// A resource of a big-endian count, that many zero-terminated texts, then one zero byte.
bool ReadResourceTexts(const WinResource& r, std::vector<std::string>& texts) {
  if (r.size < 4) return false;
  const unsigned char* p = r.data;
  const uint32_t count = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                         static_cast<uint32_t>(p[2]) << 8 | p[3];
  size_t pos = 4;
  for (uint32_t i = 0; i < count; ++i) {
    const void* end = std::memchr(p + pos, 0, r.size - pos);
    if (!end) return false;
    const size_t len = static_cast<const unsigned char*>(end) - (p + pos);
    texts.emplace_back(reinterpret_cast<const char*>(p + pos), len);
    pos += len + 1;
    if (pos > r.size) return false;
  }
  return true;
}

}  // namespace

QX_API int32_t Q_HostLanguage(void) {
  const char* env = std::getenv("TESSARY_LANGUAGE");
  if (env && *env) {
    char* end = nullptr;
    const long v = std::strtol(env, &end, 10);
    if (*end == 0 && v > 0 && v < 0x10000) return static_cast<int32_t>(v);
  }
  return 1033;
}

QX_API QXErr Q_ZRegisterLStrCache(void** cache_var, int32_t resource_id) {
  if (!cache_var || !*cache_var) return QX_ERR_PARAMETER;
  if (Caches().Find(*cache_var)) return QX_ERR_PARAMETER;  // already registered
  const auto* table = static_cast<const Q_LStrTable*>(*cache_var);
  if (table->entry_count < 1 || !table->entries) return QX_ERR_PARAMETER;
  WinModuleH module = tessary::host::ResourceModule(tessary::host::CurrentResourceFile());
  if (!module) return QX_ERR_NOT_FOUND;
  auto* cache = new LStrCache{table, {}};
  const int32_t entries = table->entry_count - 1;  // the last entry terminates the table
  std::vector<std::string> translated;
  const int32_t language = Q_HostLanguage();
  if (language != 1033) {
    if (const WinResource* r = WinFindResource(module, "LSTR", nullptr, resource_id, static_cast<uint16_t>(language));
        r && r->language == language) {
      if (!ReadResourceTexts(*r, translated)) {
        delete cache;
        return QX_ERR_PARAMETER;
      }
    }
  }
  for (int32_t i = 0; i < entries; ++i) {
    const char* keyed = table->entries[i].keyed_text;
    if (static_cast<size_t>(i) < translated.size()) {
      cache->texts.push_back(Resolve(translated[static_cast<size_t>(i)]));
    } else {
      const char* eq = keyed ? std::strchr(keyed, '=') : nullptr;
      cache->texts.push_back(Resolve(SingleCarets(eq ? eq + 1 : "")));
    }
  }
  *cache_var = Caches().Add(cache);
  return QX_ERR_NONE;
}

QX_API const char* Q_ZLookupLStrCache(void* cache, int32_t index, int32_t, int32_t) {
  const LStrCache* c = Caches().Find(cache);
  if (!c || index < 0 || static_cast<size_t>(index) >= c->texts.size()) return "";
  return c->texts[static_cast<size_t>(index)].c_str();
}

QX_API QXErr Q_ZUnregisterLStrCache(void** cache_var) {
  if (!cache_var) return QX_ERR_PARAMETER;
  LStrCache* c = Caches().Find(*cache_var);
  if (!c) return QX_ERR_PARAMETER;
  *cache_var = const_cast<Q_LStrTable*>(c->table);
  Caches().Remove(c);
  delete c;
  return QX_ERR_NONE;
}
