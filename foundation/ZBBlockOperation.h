#pragma once
// The unit of background work: an operation whose block receives the
// operation itself, so that it can check isCancelled() between its steps.
// The operation does not test the flag before calling the block; an operation
// cancelled before it starts is never run by its queue at all.
#include "platform/OperationQueue.h"

#include <functional>
#include <memory>

class ZBBlockOperation : public Operation {
public:
    using Block = std::function<void(ZBBlockOperation *operation)>;

    explicit ZBBlockOperation(Block block);
    static std::shared_ptr<ZBBlockOperation> blockOperationWithBlock(Block block);

    const Block &operationBlock() const { return m_operationBlock; }

protected:
    void main() override;

private:
    Block m_operationBlock;
};
