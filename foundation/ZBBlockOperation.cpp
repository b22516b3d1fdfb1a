/*
 * Stores a block at construction and, when run, calls it with the operation itself; an empty block
 * is skipped.
 */
#include "ZBBlockOperation.h"

ZBBlockOperation::ZBBlockOperation(Block block) : m_operationBlock(std::move(block)) {}

std::shared_ptr<ZBBlockOperation> ZBBlockOperation::blockOperationWithBlock(Block block)
{
    return std::make_shared<ZBBlockOperation>(std::move(block));
}

void ZBBlockOperation::main()
{
    if (m_operationBlock)
        m_operationBlock(this);
}
