/*
 * Two control tags that hold their content in one member and hand Write straight to it, so the
 * bytes of the body are decided by the action list or the string, not here.
 */
#pragma once
#include <memory>
#include <string>

#include "swf/tags/action_list.h"
#include "swf/tags/swf_string.h"
#include "swf/tags/swf_tag.h"

// DoAction (code 12): an action list run when its frame is shown.
class DoActionTag : public SwfControlTag {
public:
    DoActionTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    DoActionTag();
    // Records are written in the order they are added, and a null one leaves the list unchanged.
    void AddAction(std::unique_ptr<TagActionRecord> record) { actions_.Add(std::move(record)); }
    const TagActionList& Actions() const { return actions_; }
    void Write(SwfBitWriter& writer) override { actions_.Write(writer); }

private:
    TagActionList actions_;
};

// FrameLabel (code 43): names its frame.
class FrameLabelTag : public SwfControlTag {
public:
    // The code is taken as given and not compared with 43.
    FrameLabelTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    FrameLabelTag();
    void SetLabel(const char* label) { label_.Set(label); }
    void SetLabel(const std::string& label) { label_.Set(label); }
    const SwfString& Label() const { return label_; }
    void Write(SwfBitWriter& writer) override { label_.Write(writer); }

private:
    SwfString label_;
};
