// Calls made the way host code makes them: find the member by name, pick the
// overload by the arguments' kinds and classes, call it with the declared
// signature, and take over the result's lock and any raised exception.
#include <string>

#include "core.h"
#include "typed_call.h"

namespace hostsim::detail {
namespace {

// Serves the refusals made before any plug-in function is entered, which is why it leaves `called`
// alone.
CallResult Error(std::string text) {
  CallResult r;
  r.error = std::move(text);
  return r;
}

// A rejected declaration never matches, so its record stays in the registry but can't be called by
// name.
bool MethodNamed(const MethodCopy &m, std::string_view name) {
  return m.parsed.ok && SameName(m.parsed.declaration.name, name);
}

// The member points into the registry's copy `m` and is used after registry.Read has returned, so
// that record must stay in place until the call is over. If both function pointers are null,
// `function` stays null and InvokeFunction reports it.
Member MemberOf(const MethodCopy &m, size_t skip) {
  Member member;
  member.method = &m;
  member.function = m.function ? m.function : m.setterFunction;
  member.declaration = &m.parsed.declaration;
  member.skip = skip;
  return member;
}

}  // namespace

// Matching goes by kind, with no ranking of better and worse fits. An Integer argument fits
// Integer, Boolean and Int8 parameters, while a Boolean argument does not fit an Integer
// parameter.
bool Core::ArgMatches(const Arg &arg, const Parameter &param) const {
  switch (param.kind) {
    case TypeKind::Integer:
      return arg.kind() == Arg::Kind::Integer;
    case TypeKind::Boolean:
    case TypeKind::Int8:
      return arg.kind() == Arg::Kind::Boolean || arg.kind() == Arg::Kind::Integer;
    case TypeKind::String:
      // A nil without a class fits a String as well as any Object parameter, so it can make
      // overloads that differ only there ambiguous.
      return arg.kind() == Arg::Kind::String || (arg.kind() == Arg::Kind::Nil && arg.nilClass().empty());
    case TypeKind::Object: {
      // A nil with a class is compared by name alone and does not fit a parameter of its
      // superclass. A real object goes through IsA below instead.
      if (arg.kind() == Arg::Kind::Nil) return arg.nilClass().empty() || SameName(arg.nilClass(), param.type);
      if (arg.kind() != Arg::Kind::Object) return false;
      const ObjectInfo *info = objects.InfoOf(arg.objectHandle());
      return info && IsA(info, param.type);
    }
    case TypeKind::None:
    case TypeKind::Unsupported:
      return false;
  }
  return false;
}

// Expects arguments that already fit `d`: there must be at least args.size() + skip parameters,
// since the index below is not checked. Choose and AccessProperty see to that. Every refusal
// happens before the call, so an error from here up to the Enter scope means that no plug-in code
// ran.
CallResult Core::InvokeFunction(REALproc function, const Declaration &d, size_t skip, REALobject self,
                                const std::vector<Arg> &args, const std::string &text) {
  if (!function) return Error("\"" + text + "\" has no function");
  std::vector<RawArg> raw;
  // The object travels as the first C argument. For an extends method it stands in for the
  // declared first parameter, which `skip` passes over.
  if (self) raw.push_back({Slot::Pointer, self, 0, 0});
  for (size_t i = 0; i < args.size(); ++i) {
    const Parameter &p = d.parameters[i + skip];
    const Arg &a = args[i];
    RawArg r;
    switch (p.kind) {
      case TypeKind::Integer:
        r.slot = Slot::Int64;
        r.int64 = a.integerValue();
        break;
      case TypeKind::Boolean:
      case TypeKind::Int8:
        r.slot = Slot::Int8;
        // Integers are narrowed to eight bits, so 300 arrives as 44.
        r.int8 = static_cast<int8_t>(a.integerValue());
        break;
      case TypeKind::String:
        r.pointer = a.stringHandle();
        break;
      case TypeKind::Object:
        r.pointer = a.objectHandle();
        break;
      case TypeKind::None:
      case TypeKind::Unsupported:
        return Error("cannot pass parameter '" + p.name + "' of type " + p.type);
    }
    raw.push_back(r);
  }
  // The limit includes `self`, so a method on an object can take one argument fewer than a shared
  // one.
  if (raw.size() > kMaxCallArgs)
    return Error("\"" + text + "\" takes more arguments than the simulator passes");
  // This must be settled before the call, because the result kind selects the C return type that
  // CallWith uses.
  if (d.resultKind == TypeKind::Unsupported) return Error("cannot take a result of type " + d.resultType);

  CallResult result;
  result.declaration = text;
  CallFrame frame;
  frame.core = this;
  void *pointer = nullptr;
  {
    // While this scope lasts, services called by the plug-in act on this host, and an exception it
    // raises lands in `frame`. The destructor restores the previous host and frame, so nested
    // calls don't mix up their exceptions.
    Enter enter(this, &frame);
    try {
      switch (d.resultKind) {
        case TypeKind::None:
          CallWith<void>(function, raw);
          break;
        case TypeKind::Object:
        case TypeKind::String:
          pointer = CallWith<void *>(function, raw);
          break;
        case TypeKind::Integer:
          result.integer = CallWith<int64_t>(function, raw);
          break;
        case TypeKind::Boolean:
        case TypeKind::Int8:
          result.integer = CallWith<int8_t>(function, raw);
          break;
        case TypeKind::Unsupported:
          break;
      }
    } catch (...) {
      // After an escape `pointer` is still null, so the hand-over below gets a null handle.
      // `called` is still set, because the function was entered.
      Fault("an exception escaped into the host from \"" + text + "\"");
      result.error = "an exception escaped from the call";
    }
    result.called = true;
    // The returned handle carries a plug-in lock that becomes host code's here. This is done even
    // if an exception was raised, or the audit would go on counting the lock against the plug-in.
    if (d.resultKind == TypeKind::Object)
      result.object = HandOverObject(static_cast<REALobject>(pointer), text.c_str());
    if (d.resultKind == TypeKind::String)
      result.string = HandOverString(static_cast<REALstring>(pointer), text.c_str());
  }
  if (frame.raised) result.exception = std::move(frame.raised);
  return result;
}

// Exactly one candidate must fit. With overloads taking Integer and Boolean, the argument 1 fits
// both and the call is refused as ambiguous instead of one being picked by order.
CallResult Core::Choose(const std::vector<Member> &candidates, std::string_view name, REALobject self,
                        const std::vector<Arg> &args) {
  if (candidates.empty()) return Error("no member named " + std::string(name));
  std::vector<const Member *> matches;
  for (const Member &m : candidates) {
    const Declaration &d = *m.declaration;
    // For an extends method with two declared parameters and one argument, 2 equals 1 + 1 and the
    // candidate stays in.
    if (d.parameters.size() != args.size() + m.skip) continue;
    bool all = true;
    for (size_t i = 0; i < args.size() && all; ++i) all = ArgMatches(args[i], d.parameters[i + m.skip]);
    if (all) matches.push_back(&m);
  }
  auto list = [&](const std::vector<Member> &members) {
    std::string text;
    for (const Member &m : members) text += "\n  " + m.method->declaration;
    return text;
  };
  if (matches.empty())
    return Error("no overload of " + std::string(name) + " accepts these arguments:" + list(candidates));
  if (matches.size() > 1) {
    std::vector<Member> ambiguous;
    for (const Member *m : matches) ambiguous.push_back(*m);
    return Error("ambiguous call of " + std::string(name) + ":" + list(ambiguous));
  }
  const Member &m = *matches.front();
  return InvokeFunction(m.function, *m.declaration, m.skip, self, args, m.method->declaration);
}

// Climbs from the named class to its superclasses and stops at the first one that has a method of
// this name. Its overloads hide those further up, even if none of them accepts the arguments.
CallResult Core::CallShared(std::string_view className, std::string_view method,
                            const std::vector<Arg> &args) {
  std::vector<Member> candidates;
  const bool known = registry.Read([&](const Registry::State &state) {
    const ClassEntry *entry = state.FindClass(className);
    if (!entry) return false;
    // The limit of 64 ends the climb when superclass names form a loop. A superclass that is not
    // registered ends it too, as FindClass then gives null.
    for (int depth = 0; entry && depth < 64; ++depth) {
      for (const MethodCopy &m : entry->copy.sharedMethods) {
        if (MethodNamed(m, method)) candidates.push_back(MemberOf(m, 0));
      }
      if (!candidates.empty() || entry->copy.superName.empty()) break;
      entry = state.FindClass(entry->copy.superName);
    }
    return true;
  });
  // Keeps an unknown class apart from a known class without the method, which Choose reports.
  if (!known) return Error("no class named " + std::string(className));
  return Choose(candidates, method, nullptr, args);
}

// Candidates are gathered in two passes, class methods and then extensions, and both stop at the
// first class in the chain that yields any. The overload is chosen and run after the registry has
// been read, since plug-in code may call back into the host.
CallResult Core::CallMethod(REALobject self, std::string_view method, const std::vector<Arg> &args) {
  ObjectInfo *info = objects.InfoOf(self);
  if (!info) return Error("not a live object: " + HandleText(self));
  std::vector<Member> candidates;
  registry.Read([&](const Registry::State &state) {
    // The class chain first, most derived class first; a match there hides extensions.
    for (auto it = info->chain.rbegin(); it != info->chain.rend() && candidates.empty(); ++it) {
      for (const MethodCopy &m : (*it)->copy.methods) {
        if (MethodNamed(m, method)) candidates.push_back(MemberOf(m, 0));
      }
    }
    // `candidates` is tested only between classes, so class extensions and module methods
    // extending the same class are pooled and compete as overloads.
    for (auto it = info->chain.rbegin(); it != info->chain.rend() && candidates.empty(); ++it) {
      const std::string &cls = (*it)->copy.name;
      for (const ClassCopy &ext : state.extensions) {
        if (!SameName(ext.name, cls)) continue;
        for (const MethodCopy &m : ext.methods) {
          if (MethodNamed(m, method)) candidates.push_back(MemberOf(m, 0));
        }
      }
      for (const ModuleCopy &module : state.modules) {
        for (const MethodCopy &m : module.methods) {
          if (MethodNamed(m, method) && m.parsed.declaration.extends &&
              SameName(m.parsed.declaration.extendedClass, cls)) {
            // Skips the extends parameter, which Choose leaves out of its count and InvokeFunction
            // fills with `self`.
            candidates.push_back(MemberOf(m, 1));
          }
        }
      }
    }
  });
  return Choose(candidates, method, self, args);
}

// Splits at the first dot: "A.B" looks for B in module A only. Without a dot, global methods and
// the methods of every module are pooled, so equal signatures in two modules are ambiguous.
CallResult Core::CallGlobal(std::string_view name, const std::vector<Arg> &args) {
  std::string_view moduleName;
  std::string_view member = name;
  if (size_t dot = name.find('.'); dot != std::string_view::npos) {
    moduleName = name.substr(0, dot);
    member = name.substr(dot + 1);
  }
  std::vector<Member> candidates;
  registry.Read([&](const Registry::State &state) {
    if (moduleName.empty()) {
      for (const MethodCopy &m : state.globalMethods) {
        if (MethodNamed(m, member)) candidates.push_back(MemberOf(m, 0));
      }
    }
    for (const ModuleCopy &module : state.modules) {
      if (!moduleName.empty() && !SameName(module.name, moduleName)) continue;
      for (const MethodCopy &m : module.methods) {
        // Extends methods are left out because they need an object, and none is passed here.
        if (MethodNamed(m, member) && !m.parsed.declaration.extends) candidates.push_back(MemberOf(m, 0));
      }
    }
  });
  return Choose(candidates, member, nullptr, args);
}

// A null `value` reads the property, otherwise it is written. An empty module name searches all
// modules, and the first match in registration order wins.
CallResult Core::AccessProperty(std::string_view moduleName, std::string_view property, const Arg *value) {
  const PropertyCopy *found = nullptr;
  std::string where;
  registry.Read([&](const Registry::State &state) {
    for (const ModuleCopy &module : state.modules) {
      if (!moduleName.empty() && !SameName(module.name, moduleName)) continue;
      for (const PropertyCopy &p : module.properties) {
        if (SameName(p.name, property)) {
          found = &p;
          where = module.name + "." + p.name;
          break;
        }
      }
      if (found) break;
    }
  });
  if (!found) return Error("no module property " + std::string(moduleName) + "." + std::string(property));
  // A property has no parsed declaration, so one is built for InvokeFunction: a result type for
  // the getter, or one parameter for the setter.
  Declaration d;
  d.name = found->name;
  if (!value) {
    d.resultType = found->type;
    d.resultKind = KindOfType(found->type);
    if (!found->getter) return Error(where + " has no getter");
    return InvokeFunction(found->getter, d, 0, nullptr, {}, where + " (getter)");
  }
  d.parameters.push_back({"value", found->type, KindOfType(found->type)});
  if (!found->setter) return Error(where + " has no setter");
  // Setters bypass Choose, so the argument has to be checked here.
  if (!ArgMatches(*value, d.parameters.front()))
    return Error(where + ": the value does not fit type " + found->type);
  return InvokeFunction(found->setter, d, 0, nullptr, {*value}, where + " (setter)");
}

// Returns an empty Object when the instance can't be made. Only a constructor without parameters
// is run, and a class chain that has none still yields the object.
Object Core::NewObjectForHostCode(std::string_view className) {
  REALobject object = NewInstance(className, nullptr, true);
  if (!object) return Object();
  // Takes over host code's lock before the constructor runs, so the object stays alive during it.
  // weak_from_this is empty unless a shared_ptr owns this Core.
  Object held(weak_from_this(), object);
  ObjectInfo *info = objects.InfoOf(object);
  const MethodCopy *constructor = nullptr;
  registry.Read([&](const Registry::State &) {
    // The most derived class that has a parameterless constructor wins, and its superclasses'
    // constructors are not called from here.
    for (auto it = info->chain.rbegin(); it != info->chain.rend() && !constructor; ++it) {
      for (const MethodCopy &m : (*it)->copy.methods) {
        if (MethodNamed(m, "Constructor") && m.parsed.declaration.parameters.empty()) constructor = &m;
      }
    }
  });
  if (constructor) {
    InvokeFunction(constructor->function, constructor->parsed.declaration, 0, object, {},
                   constructor->declaration);
  }
  return held;
}

}  // namespace hostsim::detail
