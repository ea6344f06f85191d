// The stored display order of all stations in one query, for loading the stations list.
#include "storage/PIRUNDatabase.h"

#include <QSqlQuery>

QHash<QString, int> PIRUNDatabase::getStationsSortOrder() const
{
    DbManager::Client client = openClient();
    client.setForwardOnly(true);  // rows are read once: no cached result set
    QHash<QString, int> order;
    // As getStationSortOrder: the first stored position of a station counts.
    client.exec(QStringLiteral("SELECT Stations.phone_number, StationsSortOrder.station_index FROM StationsSortOrder"
                               " JOIN Stations ON Stations.id = StationsSortOrder.station_id"
                               " ORDER BY StationsSortOrder.id"),
                [&order](QSqlQuery &query) {
                    while (query.next()) {
                        const QString phone = query.value(0).toString();
                        if (!order.contains(phone))
                            order.insert(phone, query.value(1).toInt());
                    }
                });
    return order;
}
