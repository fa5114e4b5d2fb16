#pragma once
// A statement prepared on the current connection; see Session::prepare.
#include "db/firebird_api.h"

namespace db {

class PreparedStatement {
public:
    PreparedStatement(fb::Ref<Firebird::IStatement> statement, fb::Ref<Firebird::IMessageMetadata> input,
                      fb::Ref<Firebird::IMessageMetadata> output, quint64 generation)
        : statement_(std::move(statement)), input_(std::move(input)), output_(std::move(output)),
          generation_(generation) {}

    Firebird::IStatement* statement() const { return statement_.get(); }
    Firebird::IMessageMetadata* input() const { return input_.get(); }
    Firebird::IMessageMetadata* output() const { return output_.get(); }
    quint64 generation() const { return generation_; }
    // A statement runs one cursor at a time: a query holding one marks it busy.
    bool busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }

private:
    fb::Ref<Firebird::IStatement> statement_;
    fb::Ref<Firebird::IMessageMetadata> input_;
    fb::Ref<Firebird::IMessageMetadata> output_;
    quint64 generation_;
    bool busy_ = false;
};

}  // namespace db
