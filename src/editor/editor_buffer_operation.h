#pragma once
// For the files that define EditorBuffer's members: one operation of the buffer, which may
// nest. While one runs, the widget's signals are not passed on; at the end of the outermost
// the buffer raises its notifications once (finish_operation).

#include "editor/editor_buffer.h"

namespace kalvane {

class EditorBuffer::Operation {
  public:
    explicit Operation(EditorBuffer& buffer) : buffer_(buffer) {
        if (buffer_.depth_++ == 0) {
            buffer_.text_dirty_ = false;
            buffer_.force_change_ = false;
        }
    }
    ~Operation() {
        if (--buffer_.depth_ == 0) {
            buffer_.finish_operation();
        }
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

  private:
    EditorBuffer& buffer_;
};

}  // namespace kalvane
