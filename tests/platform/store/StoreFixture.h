/*
 * Gives each test a fresh SQLite store in a temporary folder of its own, described by a small
 * model with relationships, inheritance and a range of attribute types. SetUp() opens the store,
 * after which tests put objects into `main` and save through it to the file. Calling open() again
 * on the same path gives a new coordinator and context over the data already saved, which is how a
 * test proves that values came back from disk. rowCount() goes round the contexts and reads the
 * file itself.
 */
#pragma once

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"

#include <SQLiteCpp/Database.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A small library: shelves hold books; a book is a novel or a manual.
inline std::shared_ptr<platform::ManagedObjectModel> libraryModel()
{
    using platform::AttributeType;
    using platform::DeleteRule;
    auto model = std::make_shared<platform::ManagedObjectModel>();
    model->entity(QStringLiteral("Shelf"))
        .attribute(QStringLiteral("name"), AttributeType::String, false)
        .attribute(QStringLiteral("position"), AttributeType::Integer)
        .toMany(QStringLiteral("books"), QStringLiteral("Book"), QStringLiteral("shelf"), DeleteRule::Cascade);
    model->entity(QStringLiteral("Book"))
        .attribute(QStringLiteral("title"), AttributeType::String, true, {}, true)
        .attribute(QStringLiteral("pages"), AttributeType::Integer)
        .attribute(QStringLiteral("price"), AttributeType::Double)
        .attribute(QStringLiteral("lent"), AttributeType::Boolean, true, false)
        .attribute(QStringLiteral("published"), AttributeType::Date)
        .attribute(QStringLiteral("cover"), AttributeType::Binary)
        .attribute(QStringLiteral("tags"), AttributeType::Transformable)
        .toOne(QStringLiteral("shelf"), QStringLiteral("Shelf"), QStringLiteral("books"));
    // `genre` is text on one sub-entity and a number on the other, and Book has none, so a query
    // on Book cannot use that key.
    model->entity(QStringLiteral("Novel"), QStringLiteral("Book")).attribute(QStringLiteral("genre"), AttributeType::String);
    model->entity(QStringLiteral("Manual"), QStringLiteral("Book")).attribute(QStringLiteral("genre"), AttributeType::Integer);
    // Shelf names Book before Book is described, so the relationships can only be matched up once
    // every entity is in.
    model->finish();
    return model;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        open();
    }

    void open(std::shared_ptr<platform::ManagedObjectModel> model = libraryModel())
    {
        // The default argument is evaluated on each call, so a reopening gets a newly built model,
        // not the previous coordinator's.
        coordinator = std::make_shared<platform::PersistentStoreCoordinator>(model);
        platform::StoreError error;
        ASSERT_TRUE(coordinator->addSQLiteStore(path(), &error)) << error.message.toStdString();
        main = platform::ManagedObjectContext::create(platform::ConcurrencyType::MainQueue);
        main->setPersistentStoreCoordinator(coordinator);
    }

    std::shared_ptr<platform::ManagedObjectContext> child()
    {
        auto context = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
        context->setParentContext(main);
        return context;
    }

    QString path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }

    // The entity must have `title` and `pages`, so Book or one of its sub-entities. Nothing is
    // saved here; that is left to the test.
    std::shared_ptr<platform::ManagedObject> book(const std::shared_ptr<platform::ManagedObjectContext> &context,
                                                  const QString &entity, const QString &title, int pages = 0)
    {
        auto object = context->insertNewObject(entity);
        object->setValue(QStringLiteral("title"), title);
        object->setValue(QStringLiteral("pages"), pages);
        return object;
    }

    QStringList titles(const std::vector<std::shared_ptr<platform::ManagedObject>> &objects)
    {
        QStringList out;
        for (const auto &object : objects)
            out << object->stringValue(QStringLiteral("title"));
        return out;
    }

    // Rows of a table as the store holds them, read over a second connection.
    int rowCount(const QString &table, const QString &where = QStringLiteral("1"))
    {
        // A read-only connection does not create a missing file but throws, so the store must have
        // been opened first. Changes still unsaved in a context are not counted.
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
        // Both arguments become SQL text as they stand; the default condition `1` holds for every
        // row.
        return db.execAndGet(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where).toStdString())
            .getInt();
    }

    // Declared first so that it is destroyed last: the context and the coordinator are released
    // before the folder is removed.
    QTemporaryDir m_dir;
    std::shared_ptr<platform::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<platform::ManagedObjectContext> main;
};
