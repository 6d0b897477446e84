#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <type_traits>

#include "runtime/state/async_value.h"
#include "runtime/state/container.h"

namespace ombrix::state {

namespace detail {
template <typename V>
struct IsAsyncValue : std::false_type {};
template <typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type {
  using Data = T;
};
}  // namespace detail

// Exposes one cell (or a selection of it) to QML as `value`, with `loading`
// and `errorText` for asynchronous cells, and one `changed` signal. Holds a
// listener on the container while it lives, so an autoDispose cell stays
// alive exactly as long as the view that shows it.
//
//   auto* title = ProviderBinding::bind(container, titleProvider,
//       [](const std::string& s) { return QVariant(QString::fromStdString(s)); }, this);
//
// Thread affinity: the container's thread. Must not outlive the container
// (it stops updating if it does).
class ProviderBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by view models from state cells")
  Q_PROPERTY(QVariant value READ value NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  QVariant value() const { return value_; }
  bool loading() const { return loading_; }
  QString errorText() const { return errorText_; }

  // `toVariant` turns the value (the data, for an asynchronous cell) into a
  // QVariant; without it QVariant::fromValue is used.
  template <typename L, typename Convert>
  static ProviderBinding* bind(ProviderContainer& container, const L& listenable, Convert toVariant,
                               QObject* parent = nullptr) {
    using V = typename L::Value;
    auto* binding = new ProviderBinding(parent);
    auto apply = [binding, toVariant](const V& v) {
      if constexpr (detail::IsAsyncValue<V>::value) {
        const auto& data = v.valueOrNull();
        binding->update(data ? QVariant(toVariant(*data)) : QVariant(), v.isLoading(),
                        QString::fromStdString(v.errorMessage()));
      } else {
        binding->update(QVariant(toVariant(v)), false, QString());
      }
    };
    binding->subscription_ = container.listen(listenable, apply, true);
    return binding;
  }
  template <typename L>
  static ProviderBinding* bind(ProviderContainer& container, const L& listenable,
                               QObject* parent = nullptr) {
    return bind(
        container, listenable, [](const auto& v) { return QVariant::fromValue(v); }, parent);
  }

 signals:
  void changed();

 private:
  explicit ProviderBinding(QObject* parent) : QObject(parent) {}
  void update(QVariant value, bool loading, QString errorText);

  QVariant value_;
  bool loading_ = false;
  QString errorText_;
  ProviderSubscription subscription_;
};

// The typed counterpart for view models: keeps the latest value of a cell
// and calls `onChange` (usually emitting a NOTIFY signal) after each change.
//
//   class HomeViewModel : public QObject {
//     Q_PROPERTY(int count READ count NOTIFY countChanged)
//     CellBinding<Provider<int>> count_{container, countProvider, [this] { emit countChanged(); }};
//     int count() const { return count_.value(); }
//   };
template <typename L>
class CellBinding {
 public:
  using V = typename L::Value;

  CellBinding(ProviderContainer& container, const L& listenable, std::function<void()> onChange)
      : onChange_(std::move(onChange)) {
    subscription_ = container.listen(
        listenable,
        [this](const V& v) {
          const bool first = !value_.has_value();
          value_ = v;
          if (!first && onChange_) onChange_();
        },
        true);
  }
  CellBinding(const CellBinding&) = delete;
  CellBinding& operator=(const CellBinding&) = delete;

  // The latest value; a cell whose build failed leaves it empty.
  const std::optional<V>& latest() const { return value_; }
  const V& value() const { return value_.value(); }

 private:
  std::function<void()> onChange_;
  std::optional<V> value_;
  ProviderSubscription subscription_;
};

}  // namespace ombrix::state
