#include "shell/context_thread.hpp"

#include <cstring>
#include <string>

namespace kestrin {

Result<void> run_on_context_thread(const std::function<void()>& job, ThreadStart start) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread;
  const int status = start(
      &thread, &attributes,
      +[](void* data) -> void* {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
      },
      const_cast<std::function<void()>*>(&job));
  pthread_attr_destroy(&attributes);
  if (status != 0) return fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(status));
  pthread_join(thread, nullptr);
  return success();
}

}  // namespace kestrin
